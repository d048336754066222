#include "ui/views.h"

#include <array>
#include <utility>

namespace ui {

namespace {

// Where the module's files are compiled in.
constexpr QStringView kModule = u"qrc:/qt/qml/Tolvo/Ui/";

// A view's name and its file, relative to the module. A file that moves changes here only.
struct Entry {
  QStringView name;
  QStringView file;
};

constexpr std::array kTable{
    // The main window's content.
    Entry{u"UpdateRequiredView", u"update/UpdateRequiredView.qml"},
    Entry{u"MacMain", u"window/MacMain.qml"},
    Entry{u"MacStageView", u"window/MacStageView.qml"},
    // The stage screens.
    Entry{u"MacOnboarding", u"onboarding/MacOnboarding.qml"},
    Entry{u"PrivacyView", u"onboarding/PrivacyView.qml"},
    Entry{u"SignInView", u"signin/SignInView.qml"},
    Entry{u"HelperInstallView", u"onboarding/HelperInstallView.qml"},
    Entry{u"BlockedView", u"signin/BlockedView.qml"},
    Entry{u"DeletedView", u"signin/DeletedView.qml"},
    // The main window's sheets.
    Entry{u"DetailsSheet", u"home/DetailsSheet.qml"},
    Entry{u"DeviceLimitSheet", u"account/DeviceLimitSheet.qml"},
    Entry{u"UpdateSheet", u"update/UpdateSheet.qml"},
    Entry{u"WhatsNewSheet", u"update/WhatsNewSheet.qml"},
};

}  // namespace

QStringList Views::names() {
  QStringList out;
  for (const Entry& entry : kTable) out << entry.name.toString();
  return out;
}

QUrl Views::url(const QString& name) {
  for (const Entry& entry : kTable)
    if (entry.name == name) return QUrl(kModule.toString() + entry.file.toString());
  return {};
}

}  // namespace ui
