// The command line's own texts in English and Japanese. A text holds placeholders {0}, {1}, ...
// that Say() fills in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "language.h"

namespace qelcli {

enum class Text {
    // Writer choice and link.
    kNoWriter,
    kWriterAmbiguous,
    kWriterUnknown,
    kSeveralWritersDeviceOnly,
    kWriterNamedTwice,
    kSerialWrapsAcrossWriters,
    kWritersOk,
    kWritersNg,
    kWritersStored,
    kWritersNotStored,
    kSocketFault,
    kNoAnswer,
    kLinkFailed,
    kSessionOpenFailed,
    kInterrupted,
    kWriterBusyWaiting,
    kWriterBusy,
    kMayBeStored,
    // Files.
    kCannotRead,
    kFileNotFound,
    kCannotWrite,
    kLogWriteFailed,
    kStandardOutputLost,
    kImageLoadFailed,
    kImageTooLarge,
    kImageOutsideRange,
    kNotParameterFile,
    kParameterFileRefused,
    kNotSettingFile,
    kSettingTooNew,
    kNotSettingImage,
    kSettingForSingleWriter,
    kSetupFileFault,
    kSetupRefused,
    kSetupNumberExpected,
    kSetupWholeNumberExpected,
    kSetupTrueFalseExpected,
    kSetupTextExpected,
    kSetupChoiceExpected,
    kSetupMultiplierExpected,
    kSetupDevicesOffered,
    kSetupNoDevices,
    kSetupFlagsExpected,
    kSetupUnknownMember,
    kSetupMultiplierTwice,
    kSetupSingleWriterOnly,
    kSetupNotAnObject,
    kSetupNameMissing,
    kSetupDeviceMissing,
    kSetupParameterFileShort,
    kSetupDeviceOutside,
    kWrote,
    kLoadNotStarted,
    kLoadFileKind,
    kLoadReadFailed,
    kLoadAddress,
    kLoadMarker,
    kLoadChecksum,
    kLoadMalformed,
    kLoadNoData,
    kLoadUnknown,
    kLoadNoAnswer,
    kListSummary,
    kImageSummary,
    kDownloaded,
    kDownloadedSlot,
    kUploaded,
    kPrmRegistered,
    kPrmNotStored,
    kSettingSent,
    kSettingNotStored,
    kDefaultSet,
    kDefaultNotSet,
    kSettingFetched,
    kSettingDeleted,
    kSettingNotDeleted,
    kSettingBuilt,
    kBadSocketList,
    kSocketItemUnknown,
    kSocketItemFalling,
    kUsageHint,
    kSerialSyntax,
    kSocketNotDone,
    kSignatureMismatch,
    kSecurityNotSet,
    kReadStopped,
    kReadFilesKept,
    kFirmwareUpdated,
    kFirmwareRestart,
    kLogCleared,
    kLogNotCleared,
    kLogSummary,
    // Stored files and slots.
    kPrmAlreadyRegistered,
    kPrmMissingForSetting,
    kNoDefaultSetting,
    kAlreadyDefault,
    kImageCrcMismatch,
    // Device commands.
    kSocketNotFitted,
    kNoSocketFitted,
    kSocketsFollowedOnly,
    kSerialAddressIllegal,
    kSerialDataIllegal,
    kSerialSizeIllegal,
    kSerialWraps,
    kReadNotOffered,
    kReadLengthRefused,
    kFirmwareTemplateNeeded,
    // Results.
    kWriterRefused,
    kSocketsOk,
    kSocketsNg,
    kDone,
    // Labels.
    kLabelWriter,
    kLabelSerialNumber,
    kLabelIdentification,
    kLabelFirmware,
    kLabelBuildNumber,
    kLabelSocketVersions,
    kLabelDefaultSlot,
    kLabelParameterFiles,
    kLabelSettingSlots,
    kLabelStoredImage,
    kLabelNone,
    kLabelNotFitted,
    kLabelFault,
    kLabelSocket,
    kLabelResult,
    kLabelDetail,
    kLabelOkCount,
    kLabelNgCount,
    kLabelNgHistory,
    kLabelNextSerial,
    kLabelChecksum,
    kLabelSignature,
    kLabelMatch,
    kLabelMismatch,
    kLabelSecuritySet,
    kLabelSecurityNotSet,
    kLabelSlot,
    kCount,  // number of texts, not a text
};

// What a text is, and so which form it has.
enum class TextKind {
    kAdvice,  // a failure or a warning: what happened, then what to do
    kNote,    // information that asks for nothing
    kReport,  // the summary of what was done
    kPart,    // a reason set into an advice
    kFrame,   // frames a text of the writer or of the set-up rules, which says what to do
    kLabel,   // a field name or a short word in a table
};

TextKind KindOf(Text id);

std::string_view TextOf(Text id, Language language);
// The text for `count` of what it counts: the English text for one, where it has one.
std::string_view TextOf(Text id, Language language, uint64_t count);

// The text with {0}, {1}, ... replaced by the arguments; unknown placeholders stay as written.
std::string Say(Text id, Language language, std::initializer_list<std::string_view> args = {});
// Say() for a text that counts sockets, bytes or writers: `count` of them ("1 socket").
std::string SayCounted(Text id, Language language, uint64_t count,
                       std::initializer_list<std::string_view> args);

// Fills the placeholders of any text.
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace qelcli
