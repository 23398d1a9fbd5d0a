// The language processors of qnconv32: the registrations that decide which
// processor forms the keys of a dictionary the tool makes or converts, by
// the language-processor id in its header (the ids that -lang writes), and
// that let every dictionary the tool could open before it had processors
// still open: the header's id decides, the exact one first, else the last
// registration with the same low 8 bits.
//
// Registered in this order: 0x00010000 standard (TLangProcStdSub: the
// standard character tables, no running-text search), 0x00100011 and
// 0x80100010 Czech, 0x00200021 Russian, 0x00300030 Ukrainian, 0x00020000
// simple, and 0x80200020 Russian once more: "-lang russian" writes that id,
// which no other registration carries or shares the low 8 bits with.
//
// Threads: at start-up, before any dictionary is opened.
#pragma once

class TLangProcMan;

// False at the first id that `man` holds already (an assertion box names
// it); the registrations before it stay.
bool RegisterToolLangProcs(TLangProcMan& man);
