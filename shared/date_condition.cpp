// The date conditions that read the database kind; kept apart from the pure
// formatting so that code using only the texts does not pull in the file layer.
#include "shared/date_text.h"
#include "shared/local_files.h"

namespace vx {

std::string SqlDateCondition(const std::string& column, const DateTime& dt, int withTime,
                             const std::string& op, int timeOnly) {
  ConnectionSettings settings;
  ReadConnectionFile(&settings);
  return SqlDateConditionForKind(settings.kind, column, dt, withTime, op, timeOnly);
}

std::string SqlDateConditionBracketed(const std::string& column, const DateTime& dt, int withTime,
                                      const std::string& op, int timeOnly) {
  return SqlDateCondition("[" + column + "]", dt, withTime, op, timeOnly);
}

}  // namespace vx
