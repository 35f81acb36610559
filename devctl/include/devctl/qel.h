// Public interface of the writer device-control library (libtarrow: gang writer, libostrel:
// single writer). Outside programs are built against this header alone.
//
// Model: QelFlshOpen returns a session block. Command exports copy their inputs into the block and
// queue a request for the session's worker thread; they return 0 at once (100 for a null session).
// The worker talks to the writer and reports every step as a ProgressRecord in a 1000-entry ring,
// posting one notification per record to the session's QelWindow. The receiver answers every
// notification with exactly one QelFlshGetProg call. A record with Val == Max == 100 ends an
// operation; its Err is 0 on success or a result code (writer error, target status or one of the
// library's own codes below).
//
// The session block is shared memory: callers write a command's inputs into its named fields
// before calling the command and read the results after the final record arrived. Fields marked
// "internal" belong to the library.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Notification target. Stands for a window: PostMessage is called from library threads, must be
// thread-safe and must not block. A null QelWindow* means "no notification".
struct QelWindow {
    virtual void PostMessage(uint32_t message) = 0;

  protected:
    ~QelWindow() = default;
};

// ---------------------------------------------------------------------------------------------
// Sizes that stored files and writer frames rely on.
inline constexpr uint32_t QelRING_SIZE = 1000;               // progress records per ring
inline constexpr uint32_t QelTEXT_SIZE = 256;                // Title / Text fields
inline constexpr uint32_t QelSOCKETS = 8;                    // socket entries in the block
inline constexpr uint32_t QelIMAGE_BLOCK = 512;              // data-frame payload
inline constexpr uint32_t QelFILE_IMAGE_SIZE = 16384;        // parameter / setting image
inline constexpr uint32_t QelPRM_RECORD_SIZE = 36355;        // ParameterRecord
inline constexpr uint32_t QelPRM_IMAGE_AREA = 23720;         // ParameterRecord::Image
inline constexpr uint32_t QelPRM_LIST_SIZE = 50;             // PrmList capacity
inline constexpr uint32_t QelSET_SLOTS = 8;                  // setting-file slots
inline constexpr uint32_t QelUPLOAD_BUFFER_SIZE = 0x800000;  // UploadBuffer (8 MiB)
inline constexpr uint32_t QelREAD_BUFFER_SIZE = 0x400000;    // ReadBuffer (4 MiB)
inline constexpr uint32_t QelHEX_ADDRESS_SPACE = 0x800000;   // loader image: 8 MiB ...
inline constexpr uint32_t QelHEX_IMAGE_MARGIN = 4096;        // ... plus a zero margin

// ---------------------------------------------------------------------------------------------
// Interface versions returned by QelGetVersion.
inline constexpr uint32_t QelVERSION_GANG = 115;
inline constexpr uint32_t QelVERSION_SINGLE = 140;

// Window message numbers the applications use for notifications.
inline constexpr uint32_t QelWM_HEX_NOTIFY = 2024;      // image load finished
inline constexpr uint32_t QelWM_SESSION_NOTIFY = 2025;  // one progress record
inline constexpr uint32_t QelWM_POLL_REQUEST = 2028;    // gang start-button poll
inline constexpr uint32_t QelWM_DIALOG_NOTIFY = 3025;   // setup dialog redirect

// ---------------------------------------------------------------------------------------------
// Worker requests (the thread messages the exports post).
inline constexpr uint32_t QelMSG_FIRST = 1124;
inline constexpr uint32_t QelMSG_QUIT = 1125;
inline constexpr uint32_t QelMSG_RESET = 1126;
inline constexpr uint32_t QelMSG_DEVICE_INFO = 1127;
inline constexpr uint32_t QelMSG_PROGRESS = 1128;
inline constexpr uint32_t QelMSG_EPV = 1129;
inline constexpr uint32_t QelMSG_EXPEPV = 1130;
inline constexpr uint32_t QelMSG_BLANK = 1131;
inline constexpr uint32_t QelMSG_ERASE = 1132;
inline constexpr uint32_t QelMSG_PROGRAM = 1133;
inline constexpr uint32_t QelMSG_VERIFY = 1134;
inline constexpr uint32_t QelMSG_SECURITY = 1135;
inline constexpr uint32_t QelMSG_CHECKSUM = 1136;
inline constexpr uint32_t QelMSG_FLASH_CHECKSUM = 1137;
inline constexpr uint32_t QelMSG_SIGNATURE = 1138;
inline constexpr uint32_t QelMSG_ABORT = 1139;
inline constexpr uint32_t QelMSG_MODE_CHANGE = 1144;
inline constexpr uint32_t QelMSG_V850_SELF = 1145;
inline constexpr uint32_t QelMSG_LAST_DROPPED_WHILE_BUSY = 1146;
inline constexpr uint32_t QelMSG_START = 1147;
inline constexpr uint32_t QelMSG_PRM_SEND = 1148;
inline constexpr uint32_t QelMSG_PRM_UPLOAD = 1149;
inline constexpr uint32_t QelMSG_PRM_LIST = 1150;
inline constexpr uint32_t QelMSG_SET_SEND = 1151;
inline constexpr uint32_t QelMSG_SET_UPLOAD = 1152;
inline constexpr uint32_t QelMSG_SET_LIST = 1153;
inline constexpr uint32_t QelMSG_SET_PRM_UPLOAD = 1154;
inline constexpr uint32_t QelMSG_HEX_DOWNLOAD = 1155;
inline constexpr uint32_t QelMSG_HEX_UPLOAD = 1156;
inline constexpr uint32_t QelMSG_HEX_INFO = 1157;
inline constexpr uint32_t QelMSG_READ = 1158;
inline constexpr uint32_t QelMSG_LOG_INFO = 1159;
inline constexpr uint32_t QelMSG_LOG_CLEAR = 1160;
inline constexpr uint32_t QelMSG_PRM_SET_LIST = 1161;
inline constexpr uint32_t QelMSG_SET_DELETE = 1162;
inline constexpr uint32_t QelMSG_SET_DEFAULT_GET = 1163;
inline constexpr uint32_t QelMSG_SET_DEFAULT_SET = 1164;
inline constexpr uint32_t QelMSG_FIRM_UPDATE = 1165;
inline constexpr uint32_t QelMSG_BUILD_NO = 1168;
inline constexpr uint32_t QelMSG_GUI_QUIT = 1169;
inline constexpr uint32_t QelMSG_SBTN_INFO = 1170;  // gang only
inline constexpr uint32_t QelMSG_BTN_MASK = 1171;   // gang only
inline constexpr uint32_t QelMSG_LAST = 1172;

// ---------------------------------------------------------------------------------------------
// Operation codes: the worker state, copied into ProgressRecord::Seq.
inline constexpr uint32_t QelSEQ_RESET = 0;
inline constexpr uint32_t QelSEQ_BLANK = 1;
inline constexpr uint32_t QelSEQ_ERASE = 2;
inline constexpr uint32_t QelSEQ_PROGRAM = 3;
inline constexpr uint32_t QelSEQ_VERIFY = 4;
inline constexpr uint32_t QelSEQ_FLASHCHECKSUM = 5;
inline constexpr uint32_t QelSEQ_IDLE = 13;
inline constexpr uint32_t QelSEQ_START = 20;
inline constexpr uint32_t QelSEQ_PRMSEND = 21;
inline constexpr uint32_t QelSEQ_PRMUPLOAD = 22;
inline constexpr uint32_t QelSEQ_PRMLIST = 23;
inline constexpr uint32_t QelSEQ_HEXDOWNLOAD = 24;
inline constexpr uint32_t QelSEQ_HEXUPLOAD = 25;
inline constexpr uint32_t QelSEQ_HEXINFO = 26;
inline constexpr uint32_t QelSEQ_SETSEND = 27;
inline constexpr uint32_t QelSEQ_SETUPLOAD = 28;
inline constexpr uint32_t QelSEQ_SETLIST = 29;
inline constexpr uint32_t QelSEQ_PRMSETLIST = 30;
inline constexpr uint32_t QelSEQ_SETDELETE = 31;
inline constexpr uint32_t QelSEQ_SETPRMUPLOAD = 32;
inline constexpr uint32_t QelSEQ_SETDEFAULTGET = 33;
inline constexpr uint32_t QelSEQ_SETDEFAULTSET = 34;
inline constexpr uint32_t QelSEQ_EPV = 35;
inline constexpr uint32_t QelSEQ_EXPEPV = 36;
inline constexpr uint32_t QelSEQ_PROGRESS = 37;
inline constexpr uint32_t QelSEQ_CHECKSUM = 40;
inline constexpr uint32_t QelSEQ_SIGNATURE = 41;
inline constexpr uint32_t QelSEQ_SECURITY = 42;
inline constexpr uint32_t QelSEQ_LOGINFO = 43;
inline constexpr uint32_t QelSEQ_LOGCLEAR = 44;
inline constexpr uint32_t QelSEQ_BUILDNO = 45;
inline constexpr uint32_t QelSEQ_GUIQUIT = 46;
inline constexpr uint32_t QelSEQ_READ = 47;
inline constexpr uint32_t QelSEQ_SBUTTONINFO = 48;  // gang; the single variant's firmware update
inline constexpr uint32_t QelSEQ_BTNMASK = 49;
inline constexpr uint32_t QelSEQ_FIRMUPDATE = 50;

// ---------------------------------------------------------------------------------------------
// Writer frame heads (request command codes and data-frame heads).
inline constexpr uint8_t CMD_START = 0x01;
inline constexpr uint8_t CMD_FIRM_UPDATE = 0x02;
inline constexpr uint8_t CMD_PRM_DOWNLOAD = 0x03;
inline constexpr uint8_t CMD_PRM_LIST = 0x04;
inline constexpr uint8_t CMD_PRM_UPLOAD = 0x05;
inline constexpr uint8_t CMD_SET_DEFAULT_SET = 0x06;
inline constexpr uint8_t CMD_SET_LIST = 0x07;
inline constexpr uint8_t CMD_SET_DOWNLOAD = 0x08;
inline constexpr uint8_t CMD_SET_UPLOAD = 0x09;
inline constexpr uint8_t CMD_HEX_DOWNLOAD = 0x0B;
inline constexpr uint8_t CMD_HEX_UPLOAD = 0x0C;
inline constexpr uint8_t CMD_NEXT = 0x0E;
inline constexpr uint8_t CMD_END = 0x0F;
inline constexpr uint8_t CMD_LOG_CLEAR = 0x10;
inline constexpr uint8_t CMD_LOG_INFO = 0x11;
inline constexpr uint8_t CMD_SET_DEFAULT_GET = 0x12;
inline constexpr uint8_t CMD_HEX_INFO = 0x13;
inline constexpr uint8_t CMD_SET_DELETE = 0x14;
inline constexpr uint8_t CMD_CHECKSUM = 0x15;
inline constexpr uint8_t CMD_QUIT = 0x16;
inline constexpr uint8_t CMD_BUILD_NO = 0x1C;
inline constexpr uint8_t CMD_BUTTON_MASK = 0x1D;
inline constexpr uint8_t CMD_PROGRESS = 0x20;
inline constexpr uint8_t CMD_ERASE = 0x21;
inline constexpr uint8_t CMD_BLANK = 0x22;
inline constexpr uint8_t CMD_PROGRAM = 0x23;
inline constexpr uint8_t CMD_VERIFY = 0x24;
inline constexpr uint8_t CMD_EPV = 0x25;
inline constexpr uint8_t CMD_READ = 0x26;
inline constexpr uint8_t CMD_SECURITY = 0x27;
inline constexpr uint8_t CMD_FLASH_CHECKSUM = 0x28;
inline constexpr uint8_t CMD_SIGNATURE = 0x29;
inline constexpr uint8_t CMD_EXP_EPV = 0x2A;
inline constexpr uint8_t CMD_SOCKET_FIRM_UPDATE = 0x2C;
inline constexpr uint8_t CMD_DATA_IMAGE = 0x32;
inline constexpr uint8_t CMD_DATA_FIRMWARE = 0x33;
inline constexpr uint8_t CMD_DATA_PRM = 0x34;
inline constexpr uint8_t CMD_DATA_SET = 0x35;

// ---------------------------------------------------------------------------------------------
// Result codes set by the library itself (never sent by a writer). Writer error codes (status
// byte of an answer, 1 = normal) and target status codes (per socket, 6 = ACK) reach Err too.
inline constexpr uint32_t QelOK = 0;
inline constexpr uint32_t QelERR_NO_WRITER = 32;      // writer not found / not opened (text of 32)
inline constexpr uint32_t QelERR_UNEXPECTED = 35;     // answer of unexpected content
inline constexpr uint32_t QelERR_NULL_HANDLE = 100;   // null session; device information failed
inline constexpr uint32_t QelERR_SHORT_WRITE = 107;   // fewer bytes written than requested
inline constexpr uint32_t QelERR_OPEN_FAILED = 108;   // internal; reported as 32
inline constexpr uint32_t QelERR_SHORT_READ = 122;    // answer incomplete within the read time-out
inline constexpr uint32_t QelERR_READ_FAILED = 123;   // read call failed
inline constexpr uint32_t QelERR_LINK_CLOSED = 131;   // write call failed, or link not open
inline constexpr uint32_t QelERR_SOCKET_FAULT = 238;  // a socket reported a fault at start
// Refusals of this library where a request would overflow a buffer of the session block.
inline constexpr uint32_t QelERR_BAD_LENGTH = 140;  // length field or count beyond the buffer
// The writer is held by another program, or by another session of this one (reset).
inline constexpr uint32_t QelERR_WRITER_IN_USE = 141;

// Read time-out of one answer: the writer answers every request at once (long operations run
// in the writer and are polled), so 5 s covers the slowest answer with a wide margin.
inline constexpr uint32_t QelREAD_TIMEOUT_MS = 5000;

// ---------------------------------------------------------------------------------------------
// Records. Packed layouts are those of files and frames; the sizes are pinned below.
#pragma pack(push, 1)

// One notification record.
struct ProgressRecord {
    char Title[QelTEXT_SIZE];
    char Text[QelTEXT_SIZE];
    uint32_t Seq;     // operation code (QelSEQ_...)
    uint32_t Err;     // 0 = progress / success, else a result code
    uint32_t DstSts;  // the caller's request tag (SessionBlock::DstSts)
    uint32_t DstCmd;  // secondary code (failing step, CompletionTag, ...)
    uint32_t Val;     // 0..100
    uint32_t Max;     // always 100
    uint32_t Final;   // 1 on the last record of a successful multi-record operation
};

// A parameter file as read from disk (QelReadPRM). The file's bytes start at Image[0].
struct ParameterRecord {
    uint8_t Reserved[12627];
    uint32_t ImageLength;
    uint8_t Image[QelPRM_IMAGE_AREA];
    uint32_t ReservedWord;
};

// One entry of the writer's parameter-file list: 36 payload bytes + 2 checksum bytes as received.
struct PrmListEntry {
    uint8_t Number[4];  // as on the wire (same order as bytes 6..9 of the parameter image)
    char Name[32];
    uint8_t Unused[2];
};

// One setting-file slot of the writer's list (65-byte payload of a list item).
struct SetListEntry {
    uint8_t Slot;  // low 4 bits: slot number; high 4 bits: marked for deletion by the caller
    char FirstName[32];
    uint8_t Unused[2];
    char SecondName[32];  // slot in use when its first character is neither ' ' nor NUL
    uint8_t Tail[2];      // beyond the 65 bytes a list item carries; stays zero
};

#pragma pack(pop)

// Per-socket progress and result of a device operation.
struct SocketState {
    uint32_t Done;
    uint32_t Active;
    uint32_t SocketPercent;
    uint32_t SocketError;
    uint16_t DeviceChecksum;  // bytes as received
    uint8_t SignatureBytes[27];
    uint8_t SecurityDone;
};

// Loader notification record.
struct HexProgressRecord {
    char Text[QelTEXT_SIZE];  // "Success read HEX file." / "Error read HEX file."
    uint32_t Kind;            // always 5
    uint32_t ErrorCode;       // 0, or a QelHEX_... code
    uint32_t Percent;         // 100 on success, 0 on failure
    uint32_t Total;           // 100 on success, 0 on failure
    uint32_t FileYear, FileMonth, FileDay, FileHour, FileMinute, FileSecond;  // local time
};

static_assert(sizeof(ParameterRecord) == QelPRM_RECORD_SIZE);
static_assert(sizeof(PrmListEntry) == 38);
static_assert(sizeof(SetListEntry) == 69);
static_assert(sizeof(ProgressRecord) == 540);

// Loader failure codes (HexProgressRecord::ErrorCode).
inline constexpr uint32_t QelHEX_READ_FAILED = 2;  // file not read completely / no memory
inline constexpr uint32_t QelHEX_ADDRESS = 3;      // data record at or above 8 MiB
inline constexpr uint32_t QelHEX_MARKER = 4;       // firmware marker check failed
inline constexpr uint32_t QelHEX_CHECKSUM = 5;     // record checksum mismatch
inline constexpr uint32_t QelHEX_MALFORMED = 6;    // record cut short or text ends without end
inline constexpr uint32_t QelHEX_NO_DATA = 7;      // no data record at all

struct QelLoaderInternals;  // internal

// One image load (QelHexOpen .. QelHexClose).
struct HexLoadContext {
    uint8_t* Image;     // QelHEX_ADDRESS_SPACE bytes (0xFF before loading) + zero margin
    uint8_t* FileText;  // the whole file
    char FileName[QelTEXT_SIZE];
    char SecondName[QelTEXT_SIZE];
    uint32_t FileSize;
    uint32_t LoadResult;  // 0 loading, 1 success, 2 failure
    uint32_t ImageStart;
    uint32_t ImageEnd;
    uint32_t ImageSize;  // (HighAddress + 512) & ~511
    QelWindow* NotifyWindow;
    uint32_t NotifyMessage;
    QelLoaderInternals* Internals;  // internal: thread, queue, lock
    HexProgressRecord HexRing[QelRING_SIZE];
    uint32_t HexReadIndex;
    uint32_t HexWriteIndex;
    uint32_t HexUnused;
    uint16_t ImageChecksum;
    uint32_t LowAddress;
    uint32_t HighAddress;
    uint32_t LinkHandle;
    uint32_t MarkerMode;  // 0 none, 1 single-writer firmware ("apply"), 2 gang ("applygang")
};

struct QelSessionInternals;  // internal: worker thread, queue, lock, USB link

inline constexpr uint32_t QelLINK_CLOSED = 0xFFFFFFFFu;

// The session block: one per session, shared by the library and its caller.
struct SessionBlock {
    char SessionName[QelTEXT_SIZE];
    QelWindow* NotifyWindow;  // may be replaced by the caller at any time
    uint32_t NotifyMessage;
    QelSessionInternals* Internals;  // internal

    // Notification ring and worker state.
    ProgressRecord ProgressRing[QelRING_SIZE];
    uint32_t ReadIndex;
    uint32_t WriteIndex;
    uint32_t State;
    uint32_t StepPending;
    uint32_t AbortRequested;

    // Set-up copied by QelUSBOpen / QelFlshReset.
    uint32_t LinkSetup[7];
    ParameterRecord Parameters;
    uint32_t ParameterLength;  // byte count of the registered parameter file
    uint8_t CommandOptions;
    uint8_t SequenceFlags;
    uint32_t LinkHandle;  // QelLINK_CLOSED while the link is closed
    uint32_t LinkSetupWord;
    uint32_t ModeArgument;
    uint32_t EnglishMessages;  // 0 Japanese texts, non-zero English
    uint32_t DstSts;
    uint32_t CompletionTag;

    // Writer identity and start answer.
    uint16_t SocketVersions[QelSOCKETS];  // bytes as received; 0xFFFF none; 0xEE byte = fault
    char DeviceSerial[16];
    uint16_t StoredImageChecksum;  // bytes as received
    char WriterIdent[64];
    uint8_t StartInfoByte;
    uint16_t StartInfoValue;
    uint16_t SocketValues[QelSOCKETS];  // per-socket values of the start answer, host order
    uint8_t StartInfoBlock[14];
    uint8_t StartInfoRest[8];

    // Setting-file slots.
    uint32_t SetUploadSelected;
    uint32_t DefaultSetNumber;
    uint32_t DefaultSetValid;
    uint8_t ActiveSetNumber;
    uint32_t DefaultSetPresent;
    uint8_t SelectedSetNumber;

    // Serial-number EPV.
    uint32_t SerialStart;
    uint8_t SerialKind;
    uint32_t SocketSerials[QelSOCKETS][2];
    uint32_t SerialValue;  // single variant: the one serial value

    uint16_t BuildNumber;
    SocketState Sockets[QelSOCKETS];  // the single variant uses Sockets[0]
    uint8_t StartButtonInfo;
    uint8_t ButtonMask;
    uint8_t WriterResult;
    uint32_t SocketEnabled[QelSOCKETS];

    // Parameter and setting files.
    uint8_t SettingImage[QelFILE_IMAGE_SIZE];
    uint8_t UploadedSetting[QelFILE_IMAGE_SIZE];
    uint32_t PrmCount;
    PrmListEntry PrmList[QelPRM_LIST_SIZE];
    uint32_t SelectedPrmIndex;
    uint32_t SelectedPrmNumber;  // single variant: parameter file to upload without a setting
    uint32_t SetCount;
    SetListEntry SetList[QelSET_SLOTS];
    uint32_t DeleteMode;
    uint8_t DeleteSetNumber;

    // Images.
    char ImageFileName[512];
    uint8_t* ImageBuffer;   // caller-owned: ImageLength bytes to download
    uint8_t* UploadBuffer;  // caller-owned: QelUPLOAD_BUFFER_SIZE bytes
    uint8_t ImageOption;
    uint32_t ImageStartAddress;
    uint32_t ImageEndAddress;
    uint32_t ImageLength;
    uint32_t ImageLengthReceived;  // second copy kept by an upload
    uint32_t ImageCrc;
    char ImageTimestamp[14];  // YYYYMMDDhhmmss, no terminator
    char StoredImageName[QelTEXT_SIZE];
    uint16_t HexImageSum;

    // Firmware, read-back and logs.
    uint8_t* FirmwareImage;  // caller-owned
    uint32_t FirmwareLength;
    uint32_t FirmwareTarget;  // gang: 1 the gang writer, 2 the socket units
    uint8_t* ReadBuffer;      // caller-owned: QelREAD_BUFFER_SIZE bytes
    uint32_t ReadLength;
    uint32_t ReadCount;
    uint8_t ReadSocket;
    uint16_t LogInfo[31];
    uint32_t LogCounters[2];  // OK and NG counts
    uint32_t LogClearRequest;
};

static_assert(sizeof(SessionBlock::SettingImage) == QelFILE_IMAGE_SIZE);

// ---------------------------------------------------------------------------------------------
// Exports. Every command export returns 0 when the request was queued and 100 (QelERR_NULL_HANDLE)
// for a null session; its outcome arrives as progress records.
#define QEL_API extern "C" __attribute__((visibility("default")))

QEL_API int QelGetVersion(void);

// Session.
QEL_API SessionBlock* QelFlshOpen(QelWindow* window, uint32_t message, const char* name);
QEL_API void QelFlshClose(SessionBlock* session);
QEL_API ProgressRecord* QelFlshGetProg(SessionBlock* session);

// Set-up: setup points at the 28-byte set-up record.
QEL_API uint32_t QelFlshReset(SessionBlock* session, const void* setup);
QEL_API uint32_t QelUSBOpen(SessionBlock* session, const void* setup);
QEL_API uint32_t QelFlshCmdOpt(SessionBlock* session, uint8_t options);
QEL_API uint32_t QelFlshSeqFlg(SessionBlock* session, uint8_t flags);
QEL_API uint32_t QelFlshAbort(SessionBlock* session, const ParameterRecord* parameters);
QEL_API uint32_t QelFlshModeChange(SessionBlock* session, const ParameterRecord* parameters,
                                   uint32_t mode);
QEL_API uint32_t QelFlshV850Self(SessionBlock* session, const ParameterRecord* parameters);

// Device commands and the progress poll.
QEL_API uint32_t QelFlshEPV(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshEXPEPV(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshBlnk(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshErase(SessionBlock* session, uint32_t unused1, uint32_t unused2,
                              uint32_t unused3);
QEL_API uint32_t QelFlshProgram(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshVerify(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshSecurity(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelCheckSum(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlashCheckSum(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshSigread(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelGetDeviceInfo(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelProgress(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelStartCmd(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshBuildNo(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshGUIQuit(SessionBlock* session);
QEL_API uint32_t QelFlshSBtnInfo(SessionBlock* session, uint32_t unused);  // gang only
QEL_API uint32_t QelFlshBtnMask(SessionBlock* session, uint32_t unused);   // gang only

// Stored files and transfers.
QEL_API uint32_t QelPRMSend(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelPRMUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelPRMListUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelSETSend(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelSETUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelSETListUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelSETPRMUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelPRMSETListUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelSETFileDelete(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelSETDefaultGet(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelSETDefaultSet(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelHexDownLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelHexUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelHexInfoUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFlshRead(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelLogInfoUpLoad(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelLogCntClear(SessionBlock* session, uint32_t unused);
QEL_API uint32_t QelFIRMUpdate(SessionBlock* session, uint32_t unused);

// Appends one formatted text (at most 255 characters, no line break added) to a file.
QEL_API void QelLogWrite(const char* fileName, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Parameter files (no session).
QEL_API ParameterRecord* QelReadPRM(const char* fileName, uint32_t reserved);
QEL_API void QelFreePRM(ParameterRecord* record);
QEL_API int QelChecksumPRM(const char* fileName, uint32_t reserved);

// Image loader (its own thread; one notification per load).
QEL_API HexLoadContext* QelHexOpen(const char* file, QelWindow* window, uint32_t message,
                                   const char* secondName, uint32_t linkHandle,
                                   uint32_t markerMode);
QEL_API HexProgressRecord* QelHexGetProg(HexLoadContext* context);
QEL_API void QelHexClose(HexLoadContext* context);

// ---------------------------------------------------------------------------------------------
// Extensions: exports beyond the described set, for what a front end cannot do without.

// What made an image load fail, beyond its code: where in the text, and for a malformed text
// (QelHEX_MALFORMED) what is wrong, so that the operator can find and mend the line.
inline constexpr uint32_t QelHEXFAULT_NONE = 0;          // no failure, or nothing more to say
inline constexpr uint32_t QelHEXFAULT_NOT_A_RECORD = 1;  // a line neither blank nor a record
inline constexpr uint32_t QelHEXFAULT_BAD_RECORD = 2;    // bad digit, cut short, text after it
inline constexpr uint32_t QelHEXFAULT_LINE_END = 3;      // a lone CR, or mixed line ends
inline constexpr uint32_t QelHEXFAULT_NO_INTEL_END = 4;  // ends without an end-of-file record
inline constexpr uint32_t QelHEXFAULT_NO_SREC_END = 5;   // ends without S7/S8/S9 or S5/S6 count
inline constexpr uint32_t QelHEXFAULT_SREC_COUNT = 6;    // S5/S6 count differs from the records

struct HexLoadFault {
    uint32_t Line;    // the line (from 1) at fault; 0 when the fault is not tied to a line
    uint32_t Reason;  // QelHEXFAULT_...
};

// Fills `fault` once the load has failed; zeros while it runs and after a success. Returns 0,
// or QelERR_NULL_HANDLE for a null argument.
QEL_API uint32_t QelHexGetFault(HexLoadContext* context, HexLoadFault* fault);

// The attached writers, so that a front end can offer a choice and name the one to open.
inline constexpr uint32_t QelWRITER_USB = 1;      // a writer on USB (FTDI interface chip)
inline constexpr uint32_t QelWRITER_VIRTUAL = 2;  // a virtual writer (socket in the writer dir)

// One attached writer. Texts are zero-terminated and cut to their field.
struct QelWriterInfo {
    uint32_t Kind;          // QelWRITER_USB or QelWRITER_VIRTUAL
    uint32_t Driven;        // 1 when this library drives it (its description is this variant's)
    char Name[64];          // what QelFlshOpen's name takes: the virtual writer's name, or the
                            // USB writer's serial number (empty when it has none)
    char Serial[17];        // USB serial number (virtual writers: their NAME.serial)
    char Description[257];  // USB description text
};

// Lists the writers attached now, USB writers first, then virtual writers in name order;
// virtual writers whose socket refuses connections (left by a daemon that died) are left out.
// Fills at most `capacity` entries of `writers` (which may be null when `capacity` is 0) and
// returns how many writers there are, which may exceed `capacity`.
QEL_API uint32_t QelListWriters(QelWriterInfo* writers, uint32_t capacity);
