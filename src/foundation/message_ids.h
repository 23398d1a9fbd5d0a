// Named ids of the message texts. Ids from 0x10000000 are lines of the
// text-resource file ("qarnu.txr" beside the program; line n holds id
// 0x10000000 + n); smaller ids are the program's compiled string resources.
//
// Every module that asks for a text by id adds its name to QARN_MESSAGE_IDS
// (one X(name, id) entry, kept in id order); the catalogue test looks each of
// them up in the shipped files, so a text that is missing shows there and not
// in front of a user. Ids reached by arithmetic (the engine's error block)
// are listed by the helpers below.
#pragma once

#include <cstdint>

#define QARN_MESSAGE_IDS(X)                                                   \
    X(kMsgLangProcStd0, 0x10000005)     /* processor name: sorted-key std */ \
    X(kMsgLangProcStd, 0x10000006)      /* processor name: standard */       \
    X(kMsgLangProcSimple, 0x10000007)   /* processor name: simple */         \
    X(kMsgLangProcGen, 0x10000008)      /* processor name: generic */        \
    X(kMsgLangProcCzechOld, 0x10000009) /* processor name: Czech 0x80100010 */ \
    X(kMsgLangProcCzech, 0x1000000A)    /* processor name: Czech 0x100011 */ \
    X(kMsgLangProcRussian, 0x1000000B)  /* processor name: Russian */        \
    X(kMsgLangProcUkrainian, 0x1000000C) /* processor name: Ukrainian */     \
    X(kMsgErrorCaption, 0x100000B9)   /* caption of error boxes */            \
    X(kMsgEngineErrorOther, 0x100000FD) /* engine errors 45..511 in boxes */

enum MessageId : uint32_t {
#define QARN_MESSAGE_ID_ENUM(name, id) name = id,
    QARN_MESSAGE_IDS(QARN_MESSAGE_ID_ENUM)
#undef QARN_MESSAGE_ID_ENUM
};

inline constexpr uint32_t kAllMessageIds[] = {
#define QARN_MESSAGE_ID_VALUE(name, id) id,
    QARN_MESSAGE_IDS(QARN_MESSAGE_ID_VALUE)
#undef QARN_MESSAGE_ID_VALUE
};

// Engine error number n (1 to 511) has the text kMsgEngineErrorBase + n.
inline constexpr uint32_t kMsgEngineErrorBase = 0x100000CF;
// The engine's error numbers that reach users (1 to 44, and 98 "no file").
inline constexpr int kEngineErrorFirst = 1;
inline constexpr int kEngineErrorLast = 44;
inline constexpr int kEngineErrorNoFile = 98;
