#pragma once
// Whether a player of the cloud service is logged in: the packs' priorities and the coin balance then
// live in the player account (TGAccount) instead of the local settings store.

namespace Common {

bool isUserLoggedIn();

} // namespace Common
