// Country names for region codes, in the current language: for the home location, flags
// and the connection details.
#pragma once

#include <optional>

#include <QString>

namespace core {

// Where the names come from. The platform's names are ICU's; tests pass their own.
class RegionNames {
 public:
  virtual ~RegionNames() = default;

  // ICU's locale data.
  static const RegionNames& platform();

  // The name of the two-letter region `code` in the ICU locale `locale`; none when
  // there is none, or when the code is not two ASCII letters.
  [[nodiscard]] virtual std::optional<QString> name(const QString& code,
                                                    const QString& locale) const = 0;

  // The name in the locale of the current language (`L`), else the code itself.
  [[nodiscard]] QString display(const QString& code) const;

 protected:
  RegionNames() = default;
  RegionNames(const RegionNames&) = default;
  RegionNames& operator=(const RegionNames&) = default;
};

}  // namespace core
