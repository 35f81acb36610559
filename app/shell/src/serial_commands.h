// The main window's serial-number command (and the gang window's check box): the gang writer
// arms the serial-number EPV through its settings dialog, the single writer runs it from its own
// dialog.
#pragma once

#include <QWidget>

#include "language.h"
#include "message_boxes.h"
#include "session_engine.h"
#include "shell_variant.h"
#include "shell_view.h"

namespace qelshell {

// The last address a serial number may occupy: the end of the current setting's operation
// range (0 without a session).
uint32_t SerialAddressLimit(SessionEngine& engine);

// Gang: the settings dialog; OK arms the serial-number EPV, Cancel disarms it.
void RunSerialSettings(QWidget* parent, SessionEngine& engine, Language language,
                       MessageBoxes& boxes);
// Single: the serial-number EPV dialog on the engine's session.
void RunSingleSerialEpv(QWidget* parent, SessionEngine& engine, const ShellVariant& variant,
                        Language language, ShellView& mainView, MessageBoxes& boxes);

}  // namespace qelshell
