#include "account/UserSession.h"

namespace Common {

bool isUserLoggedIn() { return false; }

} // namespace Common
