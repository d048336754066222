// The Qt generic plugin that puts the test-only control into the application it is
// loaded into; the socket's path comes from TOLVO_DRIVE_SOCKET.
#include <QGenericPlugin>

#include "tools/drive/control.h"

namespace drive {

class Plugin final : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "drive.json")

 public:
  QObject* create(const QString& key, const QString& /*specification*/) override {
    if (key.compare(QLatin1String("tolvodrive"), Qt::CaseInsensitive) != 0) return nullptr;
    const QString path = qEnvironmentVariable("TOLVO_DRIVE_SOCKET");
    if (path.isEmpty()) {
      qWarning("tolvodrive: TOLVO_DRIVE_SOCKET names no socket; the control stays off");
      return nullptr;
    }
    return new Control(path);
  }
};

}  // namespace drive

#include "plugin.moc"
