/* The interface of a web-dictionary plug-in: a shared library "lib*.so" in
 * the web-dictionary folder that looks words up on one or more sites.
 *
 * Every text is UTF-8 and NUL-terminated. Every buffer belongs to the
 * caller, who passes its size in bytes; a plug-in never writes past it and
 * always terminates what it writes when the size is above 0. A function
 * that fills a buffer answers the length of its whole text without the
 * NUL; an answer not below the size means the text was cut, and the caller
 * may ask again with a larger buffer. Negative answers are error codes of
 * the plug-in's own, which wdHandleError turns into a message.
 *
 * The program calls a plug-in from one thread at a time per site, but
 * different sites of one library may be asked from different threads.
 * Sites are numbered from 0 within their library.
 *
 * Required:   wdEnumerate, wdRequest, wdHandleError, wdConfigure.
 * Optional:   wdRequestEx (the request with its second text and value).
 */
#ifndef QARN_WEB_DIC_PLUGIN_H
#define QARN_WEB_DIC_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Site flags answered by wdEnumerate. */
#define WD_SITE_CAN_CONFIGURE 0x1

/* Site `index`'s name into `name`, its flags into *flags. Answers the
 * name's length, or -1 when there is no such site (the end of the list). */
typedef int (*wdEnumerateFn)(int index, char* name, int name_size, int* flags);
/* Looks `word` up on site `site`; the answer text into `answer`. Answers
 * its length (0: the site knows no answer) or a negative error code. */
typedef int (*wdRequestFn)(int site, const char* word, char* answer, int answer_size);
/* As wdRequest, with the request's second text ("" when none) and value. */
typedef int (*wdRequestExFn)(int site, const char* word, const char* text2, int value, char* answer,
                             int answer_size);
/* The message of error `code` of site `site` into `message`; its length. */
typedef int (*wdHandleErrorFn)(int site, int code, char* message, int message_size);
/* Shows the site's settings over the window `owner` (an X11 window id, or
 * 0); answers 1 when the settings changed, else 0. */
typedef int (*wdConfigureFn)(int site, unsigned long owner);

#ifdef __cplusplus
}
#endif

#endif
