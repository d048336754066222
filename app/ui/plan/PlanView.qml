// The plan and usage dashboard, as the plan route and the settings window's plan pane show it.
import QtQuick
import Tolvo.Ui

PlanDashboard {
}
