#include "frame/settings_file.h"

#include "frame/program.h"

namespace gp {

// Placeholder until the settings file lands: the record lives in memory only.
void SaveSettings(Program&) {}

}  // namespace gp
