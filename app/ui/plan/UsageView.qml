// The plan and usage dashboard, as the usage route shows it.
import QtQuick
import Tolvo.Ui

PlanDashboard {
}
