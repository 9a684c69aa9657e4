#pragma once
// Where and by whom a run is made, as a record of it names them: the computer's name
// and the user's login name, UTF-8. Never throws: what cannot be learnt is empty (the
// user then is the number the system knows them by, where there is one).

#include <string>

namespace crds::platform {

std::string HostName();
std::string UserName();

}  // namespace crds::platform
