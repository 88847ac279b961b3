#pragma once
// The Linux program's modal dialogs: the configuration dialog (template 129)
// and the About box (template 103).
class QWidget;

// Runs the configuration dialog without an owner until it ends. The Qt
// controls are put in place for the dialog logic first.
void RunConfigDialog();

// The About box: the version line, the second line and OK.
void RunAboutBox(QWidget* owner);
