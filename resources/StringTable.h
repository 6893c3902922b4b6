#pragma once

#include <string>

namespace resources {

// The string table: ids 1, 2 and 200 to 245, in UTF-8. An unknown id answers the empty text.
std::string LoadString(int id);

}  // namespace resources
