#include "shared/http.h"

namespace shared {

std::optional<QByteArray> headerField(const HeaderFields& fields, QByteArrayView name) {
  for (const auto& [key, value] : fields) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

}  // namespace shared
