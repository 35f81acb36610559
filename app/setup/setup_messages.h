// Messages of the set-up model in the application's language. The model never presents them
// itself: it hands each one to a SetupMessageSink, which the GUI answers with a message box and
// the command line with a printed line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qel::setup {

enum class Language : uint8_t { kEnglish, kJapanese };

enum class MessageIcon : uint8_t { kError, kWarning };

enum class SetupText : uint8_t {
    kWarningCaption,
    kResetVectorRejected,
    kExtensionTimeIllegal,
    kExtensionWaitTimeIllegal,
    kSettingNameEmpty,
    kSettingNameTooLong,
    kSettingNameBlank,
    kImageTooShort,
    kImageCrcMismatch,
    kImageVersionUnsupported,
    kFamilyUnsupported,
    kInterfaceIndexOutOfRange,
    kDeviceIndexOutOfRange,
    kDeviceRecordUnused,
    kBlockCountOutOfRange,
    kBlockTableOutOfRange,
    kEndBlockOutOfRange,
    kStartBlockOutOfRange,
    kParameterSetMissing,
    kParameterSetOutsideImage,
    kExtraBlockOutsideImage,
    kOscillatorNotPositive,
    kOperatingClockOutOfRange,
    kEarlierLayoutPosition,
};

// The text of a message in one language; "{0}", "{1}", ... stand for the fault's arguments.
std::string_view TextOf(SetupText id, Language language);

// A refusal: which text, and the values that fill its placeholders.
struct SetupFault {
    SetupText text;
    std::vector<std::string> args;
};

SetupFault Fault(SetupText text, std::initializer_list<std::string> args = {});

std::string Render(const SetupFault& fault, Language language);

struct SetupMessage {
    SetupText id;
    std::string text;
    std::string caption;
    MessageIcon icon;
};

class SetupMessageSink {
  public:
    virtual void Show(const SetupMessage& message) = 0;

  protected:
    ~SetupMessageSink() = default;
};

// Renders a fault in the chosen language, shows it (when a sink is given) and returns the text.
class SetupMessenger {
  public:
    SetupMessenger(Language language, SetupMessageSink* sink) : language_(language), sink_(sink) {}

    Language language() const { return language_; }
    std::string Report(const SetupFault& fault) const;

  private:
    Language language_;
    SetupMessageSink* sink_;
};

}  // namespace qel::setup
