// What the record processing shows, as an interface: the Qt window implements it, tests record
// it. Nothing here knows about widgets.
#pragma once

#include <optional>
#include <string>

namespace qelshell {

struct SerialGroupTexts;

enum class SocketPicture { Empty, Normal, Failed, Absent };

struct PanelTexts {
    std::string setNumber, settingFile, parameterFile, device, oscillator, mode;
    // nullopt: the shown text stays (an interface kind that names no method).
    std::optional<std::string> method, speed;
    std::string hexName, hexStamp, hexCrc;
};

// Which commands the window offers.
struct CommandState {
    bool idle = true;             // no writer operation runs
    bool deviceReady = false;     // a default setting and a stored image are known
    bool linkLost = false;        // the session ended after a fatal link fault: offer Reconnect
    bool updateRequired = false;  // the socket units need a firmware update: commands stay off
    // The running command greys the three writer menus (blank check and security leave them).
    bool menusGreyed = false;
    // The device menu as the last command's end left it: on when a default setting and an
    // image were known then.
    bool deviceMenu = false;
    bool verifyAllowed = false;   // the parameter image's device family can be verified
    bool readOffered = false;     // the current setting lets the targets be read back
    bool settingsStored = false;  // the writer holds at least one setting file
};

class ShellView {
  public:
    virtual ~ShellView() = default;
    virtual void AppendTrace(const std::string& line) = 0;
    virtual void ClearTrace() = 0;
    virtual void ShowStatusLine(const std::string& text) = 0;
    virtual void ShowProgress(int percent) = 0;
    virtual void ShowPanel(const PanelTexts& texts) = 0;
    // socket 0..7; cell 0 and 1 the value cells, 2 the status cell.
    virtual void ShowSocketCell(int socket, int cell, const std::string& text) = 0;
    virtual void ShowSocketPicture(int socket, SocketPicture picture) = 0;
    virtual void ApplyCommandState(const CommandState& state) = 0;
    // The single writer's start-command time-out: armed before the start is posted, stopped by
    // its final record. When it fires the view calls SessionEngine::OnStartTimeout.
    virtual void SetStartTimer(bool armed) = 0;
    // The gang writer's start-button poll: from the first successful start with a default
    // setting the view calls SessionEngine::PollStartButton about every 850 ms.
    virtual void StartButtonPoll(bool on) = 0;
    // The gang writer's serial-number group: the armed settings and the next start value.
    virtual void ShowSerialGroup(const SerialGroupTexts&) {}
    // One line of serial numbers that failed targets did not get.
    virtual void AppendMissingNumbers(const std::string&) {}
};

}  // namespace qelshell
