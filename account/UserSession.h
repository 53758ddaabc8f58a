#pragma once
// Whether a player of the cloud service is logged in. The cloud log-in does not exist in this build, so
// nobody ever is: the packs' priorities and the coin balance live in the local settings store only.
//
// Extension point: when user accounts land, this answers from their session, and the account-routed
// branches of Pack::getPriority and getUserU64/setUserU64 read and write the player account instead.

namespace Common {

bool isUserLoggedIn();

} // namespace Common
