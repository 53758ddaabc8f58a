/*
 * Asks the App42User singleton afresh at each call; nothing is cached here.
 */
#include "account/UserSession.h"

#include "account/App42User.h"

namespace Common {

bool isUserLoggedIn() { return App42User::getInstance()->isLoggedIn(); }

} // namespace Common
