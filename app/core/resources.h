// The application's bundled resources: string tables, tokens.json, fonts and licences, compiled in.
#pragma once

#include <QString>

namespace core {

class Resources {
 public:
  Resources() = delete;

  // The folder that holds the resources at its top level: the compiled-in copy
  // unless a test pointed it elsewhere.
  static QString folder();
  // The path of a resource in that folder.
  static QString path(const QString& name);
  // Points every later lookup at another folder (tests); an empty text restores the
  // compiled-in one.
  static void setFolder(const QString& folder);
};

}  // namespace core
