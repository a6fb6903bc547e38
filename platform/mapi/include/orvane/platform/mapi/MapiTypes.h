#pragma once

// The value types, structures, result codes and flags of the mail-store
// layer, in the shape the crawler calls them and with their documented
// numeric values: result codes and flags travel to the Java side as numbers.
//
// Errors in this layer are HRESULT result codes (negative means failure).
// Memory that a call hands out (property arrays, row sets) comes from
// MAPIAllocateBuffer and is freed by the caller with MAPIFreeBuffer,
// FreeProws or FreePadrlist; ANSI ("_A", PT_STRING8) texts are UTF-8 here.

#include <cstdint>

namespace orvane::platform::mapi {

using BYTE = std::uint8_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using ULONG_PTR = std::uintptr_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOKMARK = ULONG;

constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}

// Result codes.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT MAPI_E_INTERFACE_NOT_SUPPORTED = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_NOINTERFACE = MAPI_E_INTERFACE_NOT_SUPPORTED;
inline constexpr HRESULT MAPI_E_CALL_FAILED = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_FAIL = MAPI_E_CALL_FAILED;
inline constexpr HRESULT MAPI_E_NO_ACCESS = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT MAPI_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT MAPI_E_NO_SUPPORT = static_cast<HRESULT>(0x80040102);
// Win32 errors as results (HRESULT_FROM_WIN32): a program that is not
// there, and a file no program is associated with.
inline constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002);
inline constexpr HRESULT E_NO_ASSOCIATION = static_cast<HRESULT>(0x80070483);
inline constexpr HRESULT MAPI_E_BAD_CHARWIDTH = static_cast<HRESULT>(0x80040103);
inline constexpr HRESULT MAPI_E_STRING_TOO_LONG = static_cast<HRESULT>(0x80040105);
inline constexpr HRESULT MAPI_E_UNKNOWN_FLAGS = static_cast<HRESULT>(0x80040106);
inline constexpr HRESULT MAPI_E_INVALID_ENTRYID = static_cast<HRESULT>(0x80040107);
inline constexpr HRESULT MAPI_E_INVALID_OBJECT = static_cast<HRESULT>(0x80040108);
inline constexpr HRESULT MAPI_E_OBJECT_CHANGED = static_cast<HRESULT>(0x80040109);
inline constexpr HRESULT MAPI_E_OBJECT_DELETED = static_cast<HRESULT>(0x8004010A);
inline constexpr HRESULT MAPI_E_BUSY = static_cast<HRESULT>(0x8004010B);
inline constexpr HRESULT MAPI_E_NOT_ENOUGH_DISK = static_cast<HRESULT>(0x8004010D);
inline constexpr HRESULT MAPI_E_NOT_ENOUGH_RESOURCES = static_cast<HRESULT>(0x8004010E);
inline constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010F);
inline constexpr HRESULT MAPI_E_VERSION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT MAPI_E_LOGON_FAILED = static_cast<HRESULT>(0x80040111);
inline constexpr HRESULT MAPI_E_SESSION_LIMIT = static_cast<HRESULT>(0x80040112);
inline constexpr HRESULT MAPI_E_USER_CANCEL = static_cast<HRESULT>(0x80040113);
inline constexpr HRESULT MAPI_E_NETWORK_ERROR = static_cast<HRESULT>(0x80040115);
inline constexpr HRESULT MAPI_E_DISK_ERROR = static_cast<HRESULT>(0x80040116);
inline constexpr HRESULT MAPI_E_TOO_COMPLEX = static_cast<HRESULT>(0x80040117);
inline constexpr HRESULT MAPI_E_BAD_COLUMN = static_cast<HRESULT>(0x80040118);
inline constexpr HRESULT MAPI_E_CORRUPT_DATA = static_cast<HRESULT>(0x8004011B);
inline constexpr HRESULT MAPI_E_UNCONFIGURED = static_cast<HRESULT>(0x8004011C);
inline constexpr HRESULT MAPI_E_END_OF_SESSION = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT MAPI_E_UNKNOWN_ENTRYID = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT MAPI_E_INVALID_BOOKMARK = static_cast<HRESULT>(0x80040405);
inline constexpr HRESULT MAPI_E_NOT_INITIALIZED = static_cast<HRESULT>(0x80040605);
inline constexpr HRESULT MAPI_E_AMBIGUOUS_RECIP = static_cast<HRESULT>(0x80040700);
inline constexpr HRESULT MAPI_W_ERRORS_RETURNED = static_cast<HRESULT>(0x00040380);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005);

// MAPIInitialize, MAPILogonEx, opening objects and tables.
inline constexpr ULONG MAPI_INIT_VERSION = 0;
inline constexpr ULONG MAPI_MULTITHREAD_NOTIFICATIONS = 0x00000001;
inline constexpr ULONG MAPI_LOGON_UI = 0x00000001;
inline constexpr ULONG MAPI_NEW_SESSION = 0x00000002;
inline constexpr ULONG MAPI_EXPLICIT_PROFILE = 0x00000010;
inline constexpr ULONG MAPI_EXTENDED = 0x00000020;
inline constexpr ULONG MAPI_USE_DEFAULT = 0x00000040;
inline constexpr ULONG MAPI_MODIFY = 0x00000001;
inline constexpr ULONG MAPI_DEFERRED_ERRORS = 0x00000008;
inline constexpr ULONG MAPI_BEST_ACCESS = 0x00000010;
inline constexpr ULONG MAPI_UNICODE = 0x80000000;
inline constexpr ULONG MDB_NO_DIALOG = 0x00000001;
inline constexpr ULONG AB_NO_DIALOG = 0x00000001;
inline constexpr ULONG DIALOG_MODAL = 0x00000001;
inline constexpr ULONG CONVENIENT_DEPTH = 0x00000001;
inline constexpr ULONG TBL_ASYNC = 0x00000001;
inline constexpr ULONG TBL_BATCH = 0x00000002;
inline constexpr ULONG TBL_NOADVANCE = 0x00000001;
inline constexpr ULONG LOGOFF_NO_WAIT = 0x00000001;
inline constexpr ULONG LOGOFF_ORDERLY = 0x00000002;
inline constexpr ULONG LOGOFF_PURGE = 0x00000004;
inline constexpr ULONG LOGOFF_ABORT = 0x00000008;
inline constexpr ULONG LOGOFF_QUIET = 0x00000010;

inline constexpr BOOKMARK BOOKMARK_BEGINNING = 0;
inline constexpr BOOKMARK BOOKMARK_CURRENT = 1;
inline constexpr BOOKMARK BOOKMARK_END = 2;

// Object types (ulObjType, PR_OBJECT_TYPE).
inline constexpr ULONG MAPI_STORE = 1;
inline constexpr ULONG MAPI_ADDRBOOK = 2;
inline constexpr ULONG MAPI_FOLDER = 3;
inline constexpr ULONG MAPI_ABCONT = 4;
inline constexpr ULONG MAPI_MESSAGE = 5;
inline constexpr ULONG MAPI_MAILUSER = 6;
inline constexpr ULONG MAPI_ATTACH = 7;
inline constexpr ULONG MAPI_DISTLIST = 8;
inline constexpr ULONG MAPI_PROFSECT = 9;
inline constexpr ULONG MAPI_STATUS = 10;
inline constexpr ULONG MAPI_SESSION = 11;

// Status table (PR_RESOURCE_TYPE, PR_STATUS_CODE).
inline constexpr ULONG MAPI_STORE_PROVIDER = 33;
inline constexpr ULONG MAPI_TRANSPORT_PROVIDER = 36;
inline constexpr ULONG STATUS_AVAILABLE = 0x00000001;
inline constexpr ULONG STATUS_OFFLINE = 0x00000002;
inline constexpr ULONG STATUS_FAILURE = 0x00000004;

// Notification event types (NOTIFICATION::ulEventType, Advise masks).
inline constexpr ULONG fnevCriticalError = 0x00000001;
inline constexpr ULONG fnevNewMail = 0x00000002;
inline constexpr ULONG fnevObjectCreated = 0x00000004;
inline constexpr ULONG fnevObjectDeleted = 0x00000008;
inline constexpr ULONG fnevObjectModified = 0x00000010;
inline constexpr ULONG fnevObjectMoved = 0x00000020;
inline constexpr ULONG fnevObjectCopied = 0x00000040;
inline constexpr ULONG fnevSearchComplete = 0x00000080;
inline constexpr ULONG fnevTableModified = 0x00000100;
inline constexpr ULONG fnevStatusObjectModified = 0x00000200;
inline constexpr ULONG fnevExtended = 0x80000000;

// Message flags (PR_MESSAGE_FLAGS).
inline constexpr ULONG MSGFLAG_READ = 0x00000001;
inline constexpr ULONG MSGFLAG_UNMODIFIED = 0x00000002;
inline constexpr ULONG MSGFLAG_SUBMIT = 0x00000004;
inline constexpr ULONG MSGFLAG_UNSENT = 0x00000008;
inline constexpr ULONG MSGFLAG_HASATTACH = 0x00000010;
inline constexpr ULONG MSGFLAG_FROMME = 0x00000020;

// Attachment methods (PR_ATTACH_METHOD).
inline constexpr ULONG NO_ATTACHMENT = 0;
inline constexpr ULONG ATTACH_BY_VALUE = 1;
inline constexpr ULONG ATTACH_BY_REFERENCE = 2;
inline constexpr ULONG ATTACH_BY_REF_RESOLVE = 3;
inline constexpr ULONG ATTACH_BY_REF_ONLY = 4;
inline constexpr ULONG ATTACH_EMBEDDED_MSG = 5;
inline constexpr ULONG ATTACH_OLE = 6;

// Display types (PR_DISPLAY_TYPE) and recipient types (PR_RECIPIENT_TYPE).
inline constexpr ULONG DT_MAILUSER = 0x00000000;
inline constexpr ULONG DT_DISTLIST = 0x00000001;
inline constexpr ULONG DT_MODIFIABLE = 0x00010000;
inline constexpr ULONG DT_GLOBAL = 0x00020000;
inline constexpr ULONG DT_LOCAL = 0x00030000;
inline constexpr ULONG DT_WAN = 0x00040000;
inline constexpr ULONG DT_NOT_SPECIFIC = 0x00050000;
inline constexpr ULONG MAPI_ORIG = 0;
inline constexpr ULONG MAPI_TO = 1;
inline constexpr ULONG MAPI_CC = 2;
inline constexpr ULONG MAPI_BCC = 3;

// Restrictions.
inline constexpr ULONG RES_AND = 0;
inline constexpr ULONG RES_OR = 1;
inline constexpr ULONG RES_NOT = 2;
inline constexpr ULONG RES_CONTENT = 3;
inline constexpr ULONG RES_PROPERTY = 4;
inline constexpr ULONG RES_COMPAREPROPS = 5;
inline constexpr ULONG RES_BITMASK = 6;
inline constexpr ULONG RES_SIZE = 7;
inline constexpr ULONG RES_EXIST = 8;
inline constexpr ULONG RES_SUBRESTRICTION = 9;
inline constexpr ULONG FL_FULLSTRING = 0x00000000;
inline constexpr ULONG FL_SUBSTRING = 0x00000001;
inline constexpr ULONG FL_PREFIX = 0x00000002;
inline constexpr ULONG FL_IGNORECASE = 0x00010000;
inline constexpr ULONG FL_IGNORENONSPACE = 0x00020000;
inline constexpr ULONG FL_LOOSE = 0x00040000;
inline constexpr ULONG RELOP_LT = 0;
inline constexpr ULONG RELOP_LE = 1;
inline constexpr ULONG RELOP_GT = 2;
inline constexpr ULONG RELOP_GE = 3;
inline constexpr ULONG RELOP_EQ = 4;
inline constexpr ULONG RELOP_NE = 5;
inline constexpr ULONG BMR_EQZ = 0;
inline constexpr ULONG BMR_NEZ = 1;

// Sorts.
inline constexpr ULONG TABLE_SORT_ASCEND = 0;
inline constexpr ULONG TABLE_SORT_DESCEND = 1;

// Streams.
inline constexpr ULONG STGM_READ = 0x00000000;
inline constexpr ULONG STGM_WRITE = 0x00000001;
inline constexpr ULONG STGM_READWRITE = 0x00000002;
inline constexpr ULONG STGM_CREATE = 0x00001000;
inline constexpr ULONG STATFLAG_DEFAULT = 0;
inline constexpr ULONG STATFLAG_NONAME = 1;
inline constexpr ULONG STREAM_SEEK_SET = 0;
inline constexpr ULONG STREAM_SEEK_CUR = 1;
inline constexpr ULONG STREAM_SEEK_END = 2;

// What a failed call can tell of its failure (IMAPISession::GetLastError):
// one MAPIAllocateBuffer block, freed with MAPIFreeBuffer.
struct MAPIERROR {
    ULONG ulVersion;
    char* lpszError;
    char* lpszComponent;
    ULONG ulLowLevelError;
    ULONG ulContext;
};

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    ULONG dwLowDateTime;
    ULONG dwHighDateTime;
};

struct SBinary {
    ULONG cb;
    BYTE* lpb;
};
struct SBinaryArray {
    ULONG cValues;
    SBinary* lpbin;
};
struct SLPSTRArray {
    ULONG cValues;
    char** lppszA;
};
struct SWStringArray {
    ULONG cValues;
    char16_t** lppszW;
};
struct SLongArray {
    ULONG cValues;
    LONG* lpl;
};

union PV {
    short i;
    LONG l;
    ULONG ul;
    double dbl;
    unsigned short b;
    LONGLONG li;
    char* lpszA;
    char16_t* lpszW;
    FILETIME ft;
    SBinary bin;
    SCODE err;
    SLPSTRArray MVszA;
    SWStringArray MVszW;
    SBinaryArray MVbin;
    SLongArray MVl;
    LONG x;
};

struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PV Value;
};

struct SPropTagArray {
    ULONG cValues;
    const ULONG* aulPropTag;
};

struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    SPropValue* lpProps;
};

// A set of rows from QueryRows or HrQueryAllRows; each row's lpProps is an
// allocation of its own, freed together with the set by FreeProws.
struct SRowSet {
    ULONG cRows;
    SRow* aRow;
};

struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    SPropValue* rgPropVals;
};

// An address list for ResolveName; each entry's rgPropVals is an allocation
// of its own, freed together with the list by FreePadrlist.
struct ADRLIST {
    ULONG cEntries;
    ADRENTRY* aEntries;
};

struct SSortOrder {
    ULONG ulPropTag;
    ULONG ulOrder;
};
struct SSortOrderSet {
    ULONG cSorts;
    ULONG cCategories;
    ULONG cExpanded;
    const SSortOrder* aSort;
};

struct SRestriction;
struct SAndRestriction {
    ULONG cRes;
    const SRestriction* lpRes;
};
struct SOrRestriction {
    ULONG cRes;
    const SRestriction* lpRes;
};
struct SNotRestriction {
    ULONG ulReserved;
    const SRestriction* lpRes;
};
struct SContentRestriction {
    ULONG ulFuzzyLevel;
    ULONG ulPropTag;
    const SPropValue* lpProp;
};
struct SPropertyRestriction {
    ULONG relop;
    ULONG ulPropTag;
    const SPropValue* lpProp;
};
struct SComparePropsRestriction {
    ULONG relop;
    ULONG ulPropTag1;
    ULONG ulPropTag2;
};
struct SBitMaskRestriction {
    ULONG relBMR;
    ULONG ulPropTag;
    ULONG ulMask;
};
struct SSizeRestriction {
    ULONG relop;
    ULONG ulPropTag;
    ULONG cb;
};
struct SExistRestriction {
    ULONG ulReserved1;
    ULONG ulPropTag;
    ULONG ulReserved2;
};
struct SSubRestriction {
    ULONG ulSubObject;
    const SRestriction* lpRes;
};
struct SRestriction {
    ULONG rt;
    union {
        SAndRestriction resAnd;
        SOrRestriction resOr;
        SNotRestriction resNot;
        SContentRestriction resContent;
        SPropertyRestriction resProperty;
        SComparePropsRestriction resCompareProps;
        SBitMaskRestriction resBitMask;
        SSizeRestriction resSize;
        SExistRestriction resExist;
        SSubRestriction resSub;
    } res;
};

// A 16-byte identifier of a profile section.
struct MAPIUID {
    BYTE ab[16];
};
// The global profile section {C8B0DB13-05AA-1A10-9BB0-00AA002FC45A}.
inline constexpr MAPIUID pbGlobalProfileSectionGuid = {{0x13, 0xDB, 0xB0, 0xC8, 0xAA, 0x05, 0x10,
                                                        0x1A, 0x9B, 0xB0, 0x00, 0xAA, 0x00, 0x2F,
                                                        0xC4, 0x5A}};

struct MAPIINIT_0 {
    ULONG ulVersion;
    ULONG ulFlags;
};

// Interface identifiers name the interface an OpenEntry, OpenProperty or
// QueryInterface asks for; only their identity matters here.
struct IID {
    const char* name;
};
using LPCIID = const IID*;
inline constexpr IID IID_IUnknown{"IUnknown"};
inline constexpr IID IID_IMAPIProp{"IMAPIProp"};
inline constexpr IID IID_IMAPITable{"IMAPITable"};
inline constexpr IID IID_IMAPIContainer{"IMAPIContainer"};
inline constexpr IID IID_IMAPIFolder{"IMAPIFolder"};
inline constexpr IID IID_IABContainer{"IABContainer"};
inline constexpr IID IID_IMailUser{"IMailUser"};
inline constexpr IID IID_IMsgStore{"IMsgStore"};
inline constexpr IID IID_IMessage{"IMessage"};
inline constexpr IID IID_IAttachment{"IAttachment"};
inline constexpr IID IID_IStream{"IStream"};
inline constexpr IID IID_IMAPIAdviseSink{"IMAPIAdviseSink"};
inline constexpr IID IID_IProfSect{"IProfSect"};

struct STATSTG {
    ULONGLONG cbSize;
};

// The event-specific parts of a notification.
struct ERROR_NOTIFICATION {
    ULONG cbEntryID;
    BYTE* lpEntryID;
    SCODE scode;
    ULONG ulFlags;
};
struct NEWMAIL_NOTIFICATION {
    ULONG cbEntryID;
    BYTE* lpEntryID;
    ULONG cbParentID;
    BYTE* lpParentID;
    ULONG ulFlags;
    char* lpszMessageClass;
    ULONG ulMessageFlags;
};
struct OBJECT_NOTIFICATION {
    ULONG cbEntryID;
    BYTE* lpEntryID;
    ULONG ulObjType;
    ULONG cbParentID;
    BYTE* lpParentID;
    ULONG cbOldID;
    BYTE* lpOldID;
    ULONG cbOldParentID;
    BYTE* lpOldParentID;
    SPropTagArray* lpPropTagArray;
};
struct TABLE_NOTIFICATION {
    ULONG ulTableEvent;
    HRESULT hResult;
    SPropValue propIndex;
    SPropValue propPrior;
    SRow row;
    ULONG ulPad;
};
struct EXTENDED_NOTIFICATION {
    ULONG ulEvent;
    ULONG cb;
    BYTE* pbEventParameters;
};
struct STATUS_OBJECT_NOTIFICATION {
    ULONG cbEntryID;
    BYTE* lpEntryID;
    ULONG cValues;
    SPropValue* lpPropVals;
};
struct NOTIFICATION {
    ULONG ulEventType;
    ULONG ulAlignPad;
    union {
        ERROR_NOTIFICATION err;
        NEWMAIL_NOTIFICATION newmail;
        OBJECT_NOTIFICATION obj;
        TABLE_NOTIFICATION tab;
        EXTENDED_NOTIFICATION ext;
        STATUS_OBJECT_NOTIFICATION statobj;
    } info;
};

} // namespace orvane::platform::mapi
