#include "report.h"

namespace wrenfold::conv {

std::string KeyAsShown(const std::string& key) { return key.empty() ? "''" : key; }

}  // namespace wrenfold::conv
