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

#define QARN_MESSAGE_IDS(X)                                                                         \
    X(kMsgLanguageName, 0x10000001) /* the interface language's name */                             \
    X(kMsgLangProcStd0, 0x10000005) /* processor name: sorted-key std */                            \
    X(kMsgLangProcStd, 0x10000006) /* processor name: standard */                                   \
    X(kMsgLangProcSimple, 0x10000007) /* processor name: simple */                                  \
    X(kMsgLangProcGen, 0x10000008) /* processor name: generic */                                    \
    X(kMsgLangProcCzechOld, 0x10000009) /* processor name: Czech 0x80100010 */                      \
    X(kMsgLangProcCzech, 0x1000000A) /* processor name: Czech 0x100011 */                           \
    X(kMsgLangProcRussian, 0x1000000B) /* processor name: Russian */                                \
    X(kMsgLangProcUkrainian, 0x1000000C) /* processor name: Ukrainian */                            \
    X(kMsgItemName0, 0x1000000D) /* word-list item names 0 to 6, by arithmetic from here */         \
    X(kMsgItemName1, 0x1000000E) /* item name: mark icons */                                        \
    X(kMsgItemName2, 0x1000000F) /* item name: headword */                                          \
    X(kMsgItemName3, 0x10000010) /* item name: pronunciation */                                     \
    X(kMsgItemName4, 0x10000011) /* item name: level */                                             \
    X(kMsgItemName5, 0x10000012) /* item name: translation */                                       \
    X(kMsgItemName6, 0x10000013) /* item name: example */                                           \
    X(kMsgLabelRoot, 0x10000019) /* caption of the label tree's root */                             \
    X(kMsgTextEncodings, 0x10000024) /* encoding choices of the text save dialog, TAB-separated */  \
    X(kMsgTextSaveFilter, 0x10000030) /* filter of the text save dialog, '|'-separated */           \
    X(kMsgObjectVerbs, 0x10000046) /* sub-menu of an object's verbs */                              \
    X(kMsgMenuSelectionWeb, 0x1000004B) /* entry menu: the selected text (251) */                   \
    X(kMsgMenuSelectionLookUp, 0x1000004C) /* entry menu: look the selected text up (248) */        \
    X(kMsgMenuSelectionTranslate, 0x1000004D) /* entry menu: translate the selected text (257) */   \
    X(kMsgMenuSpeakWord, 0x1000005F) /* entry menu: speak the headword (2001) */                    \
    X(kMsgSettingsExportPrompt, 0x1000006F) /* prompt: settings file to write */                    \
    X(kMsgSettingsImportPrompt, 0x10000070) /* prompt: settings file to read */                     \
    X(kMsgObjectOpen, 0x10000074) /* menu item: open an object */                                   \
    X(kMsgObjectSaveAs, 0x10000075) /* menu item: the second command of an embedded file */         \
    X(kMsgDefaultFont, 0x10000099) /* default face name */                                          \
    X(kMsgDefaultFontNewer, 0x1000009A) /* default face name on newer systems */                    \
    X(kMsgDefaultPronFont, 0x1000009B) /* default pronunciation face name */                        \
    X(kMsgPronTableFile, 0x100000B0) /* file name of the pronunciation table */                     \
    X(kMsgLabelFile, 0x100000B1) /* file name of the label file */                                  \
    X(kMsgIrregularFile1, 0x100000B4) /* file name of the first irregular-form list */              \
    X(kMsgIrregularFile2, 0x100000B5) /* file name of the second irregular-form list */             \
    X(kMsgErrorCaption, 0x100000B9) /* caption of error boxes */                                    \
    X(kMsgStartupCaption, 0x100000BA) /* caption of start-up questions */                           \
    X(kMsgDone, 0x100000BC) /* an operation succeeded */                                            \
    X(kMsgFailed, 0x100000BD) /* an operation failed */                                             \
    X(kMsgReadWriteError, 0x100000D4) /* a read or write error (%s) */                              \
    X(kMsgEngineErrorOther, 0x100000FD) /* engine errors 45..511 in boxes */                        \
    X(kMsgOverwriteFile, 0x10000127) /* question: overwrite the existing file? */                   \
    X(kMsgLinkedFileMissing, 0x1000013D) /* a linked file is missing (%s) */                        \
    X(kMsgNoTempFile, 0x1000013E) /* no temporary copy can be made */                               \
    X(kMsgFileLinkMissingState, 0x100001DE) /* object state: the linked file is missing */          \
    X(kMsgObjectUnusable, 0x100001DF) /* object state: the object cannot be used */                 \
    X(kMsgLabelNoChildren, 0x100001F0) /* a label node without children has no options */           \
    X(kMsgStartupConfirm, 0x100001F7) /* question: go on although start-up found a problem? */      \
    X(kMsgFileCannotCreate, 0x1000021D) /* the file cannot be created or found */                   \
    X(kMsgSettingsCopyFailed, 0x10000244) /* the settings could not be copied */                    \
    X(kMsgLabelCannotOpen, 0x1000025E) /* the label file cannot be opened (%s) */                   \
    X(kMsgDiscardChanges, 0x10000277) /* question: discard the changes? */                          \
    X(kMsgSettingsImportAsk, 0x1000028B) /* question: read the settings file? */                    \
    X(kMsgSettingsImported, 0x1000028C) /* the settings were read */                                \
    X(kMsgObjectCannotOpen, 0x1000028D) /* an object that cannot be opened */                       \
    X(kMsgDeleteLinkedFiles, 0x1000029E) /* question: delete the linked files too? */               \
    X(kMsgLinkedFileNotDeleted, 0x1000029F) /* a linked file cannot be deleted (%s) */              \
    X(kMsgSettingsInIni, 0x100002A7) /* settings already live in an INI file */                     \
    X(kMsgConfirmCaption, 0x100002D6) /* caption: confirmation */                                   \
    X(kMsgObjectFileTitle, 0x100002F1) /* title: the file to link */                                \
    X(kMsgObjectTitleCaption, 0x100002F6) /* caption: an object's title */                          \
    X(kMsgObjectFileNameCaption, 0x100002F8) /* caption: a linked file's name */                    \
    X(kMsgSettingsExportCaption, 0x1000030F) /* caption: saving settings */                         \
    X(kMsgSettingsImportCaption, 0x10000310) /* caption: reading settings */                        \
    X(kMsgSaveFileCaption, 0x10000318) /* caption: saving a file */                                \
    X(kMsgObjectCaption, 0x10000321) /* caption: object */                                          \
    X(kMsgDeleteFilesCaption, 0x10000329) /* caption: deleting files */                             \
    X(kMsgAskProgramStart, 0x10000332) /* question: open a link that may start a program? (%s) */   \
    X(kMsgSaveDropsFormatting, 0x10000333) /* question: save although formatting is lost? (%s) */  \
    X(kMsgSaveDropsCharacters, 0x10000334) /* question: save although characters are lost? (%s) */  \
    X(kMsgInstallLibraries, 0x10000335) /* question: install a package's libraries too? (%s) */     \
    X(kMsgMirrorNotWritten, 0x10000336) /* a text dictionary's edits not written back (%s name, %s cause) */ \
    X(kMsgMirrorChangedElsewhere, 0x10000337) /* a text dictionary changed by another program (%s, %s) */ \
    X(kMsgResultFileExists, 0x10000345) /* question: add the results to the existing file (%s), or replace it? */ \
    X(kCapSearchOutput, 0x10000346) /* caption: the output of a search */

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
