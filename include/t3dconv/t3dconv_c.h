/* t3dconv as a library, for C and for every language and compiler that can
   call C: converting maps from the source game's T3D to the T3D that the
   editor of Unreal imports. (<t3dconv/t3dconv.h> is the C++ interface, for
   programs built with the compiler and standard library of the library.)

   Nothing but C crosses this interface: opaque handles, each made by a
   t3dconv_..._new call or returned by a conversion and freed by its own
   t3dconv_..._free call; strings of UTF-8 ending in a NUL; byte counts as
   size_t; callbacks as C function pointers with a pointer of the caller's.
   No exception leaves the library, and nothing here prints, installs a
   signal handler or ends the program. The functions have no name
   decoration: t3dconv.dll exports them under these names, and
   libt3dconv.so.2 too.

   A conversion:
     t3dconv_options* options = t3dconv_options_new();
     t3dconv_options_set_summarize(options, 1);
     t3dconv_result* result = t3dconv_convert_map(bytes, size, options, NULL, NULL);
     if (t3dconv_result_error_kind(result) == T3DCONV_OK) {
       size_t size;
       const char* converted = t3dconv_result_output(result, &size);
       ...
     } else {
       fprintf(stderr, "line %zu: %s\n", t3dconv_result_error_line(result),
               t3dconv_result_message(result));
     }
     t3dconv_result_free(result);
     t3dconv_options_free(options);

   Handles and threads: calls may run at once on different threads as long
   as they convert different maps. An options or renames handle may be
   given to calls at once as long as no thread changes it meanwhile; a
   result may be read from any thread, by several at once. A call may start
   threads of its own for a large map, which end before it returns; the
   callbacks are called on the calling thread only. t3dconv_cancel_request
   may be called from any thread.

   Callbacks must return normally: neither throw an exception (of C++, or
   of another language's runtime) nor jump out of the call (longjmp). What
   they are given is valid only during the call. */
#ifndef T3DCONV_T3DCONV_C_H
#define T3DCONV_T3DCONV_C_H

#include <stddef.h>

/* The version of this header, as in <t3dconv/t3dconv.h>. t3dconv_version()
   gives that of the library a program runs with. */
#define T3DCONV_VERSION_MAJOR 0
#define T3DCONV_VERSION_MINOR 4
#define T3DCONV_VERSION_PATCH 0
#define T3DCONV_VERSION_STRING "0.4.0"

/* The library's functions, and nothing else of it, are seen from outside
   the shared library. (t3dconv.dll lists its exports when it is linked;
   calls through its import library need no declaration of their own.) */
#if defined(__GNUC__) && !defined(_WIN32)
#define T3DCONV_C_API __attribute__((visibility("default")))
#else
#define T3DCONV_C_API
#endif

/* In C++ the enumerations below hold any int, as in C: a value a C caller
   passes in is never out of their range. */
#ifdef __cplusplus
#define T3DCONV_C_ENUM : int
#else
#define T3DCONV_C_ENUM
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Text encodings of maps, as <t3dconv/t3dconv.h> describes them (the same
   values as its t3dconv::Encoding). */
typedef enum t3dconv_encoding T3DCONV_C_ENUM {
  T3DCONV_ENCODING_UTF8 = 0,         /* "utf-8", the default */
  T3DCONV_ENCODING_UTF16 = 1,        /* "utf-16": the byte-order mark decides,
                                        little-endian without one */
  T3DCONV_ENCODING_WINDOWS_1252 = 2, /* "windows-1252" */
  T3DCONV_ENCODING_AUTO = 3,         /* "auto": UTF-16, UTF-8 or Windows-1252,
                                        told from the bytes */
  T3DCONV_ENCODING_UTF16LE = 4,      /* "utf-16le" */
  T3DCONV_ENCODING_UTF16BE = 5       /* "utf-16be" */
} t3dconv_encoding;

/* What kept a call from doing what it was asked (the same values as
   t3dconv::ErrorKind; new kinds may be added). */
typedef enum t3dconv_error_kind T3DCONV_C_ENUM {
  T3DCONV_OK = 0,                             /* nothing: converted, or added */
  T3DCONV_ERROR_INVALID_ENCODING = 1,         /* the bytes are not valid in the encoding
                                                 asked for (see
                                                 t3dconv_result_suggested_encoding), or the
                                                 converted map holds a character its
                                                 encoding cannot write */
  T3DCONV_ERROR_INVALID_NUMBER = 2,           /* a property value that must be a number
                                                 is not one, or is out of range */
  T3DCONV_ERROR_TOO_MANY_LIGHTNING_LINKS = 3, /* linking lights and sounds to
                                                 lightning would add more than ten
                                                 million lines */
  T3DCONV_ERROR_OUT_OF_MEMORY = 4,            /* the map does not fit in memory */
  T3DCONV_ERROR_CANNOT_READ = 5,              /* the map or renames file could not be read */
  T3DCONV_ERROR_CANNOT_WRITE = 6,             /* the output could not be written, or the
                                                 write callback refused it */
  T3DCONV_ERROR_SKIPPED_NOT_A_FILE = 7,       /* t3dconv_convert_file: missing, or not a
                                                 regular file */
  T3DCONV_ERROR_SKIPPED_CONVERTED_MAP = 8,    /* t3dconv_convert_file: named as an output
                                                 of this converter (-Unreal.t3d), and
                                                 force is off */
  T3DCONV_ERROR_USAGE = 9,                    /* a null pointer where one is needed, an
                                                 unknown value, a renames line at fault */
  T3DCONV_ERROR_CANCELLED = 10,               /* the progress callback said stop, or the
                                                 cancel was requested */
  T3DCONV_ERROR_INTERNAL = 11                 /* a failure the library did not foresee */
} t3dconv_error_kind;

/* The steps of a conversion, as the progress callback reports them. */
typedef enum t3dconv_phase T3DCONV_C_ENUM {
  T3DCONV_PHASE_READING = 0,    /* reading the map and finding its lines */
  T3DCONV_PHASE_CONVERTING = 1, /* the pass that converts the lines */
  T3DCONV_PHASE_LINKING = 2,    /* linking lights and sounds to lightning (maps
                                   with lightning actors only) */
  T3DCONV_PHASE_WRITING = 3     /* writing the converted map (not on a dry run) */
} t3dconv_phase;

/* What the progress callback returns. */
#define T3DCONV_CONTINUE 0
#define T3DCONV_STOP 1

/* Receives each console message ("Info: Processing 10%", ...), the line of
   `size` bytes at `line` without terminator (a NUL follows it). */
typedef void (*t3dconv_message_fn)(void* user_data, const char* line, size_t size);

/* Receives the progress of a conversion: `map` is the path given to
   t3dconv_convert_file, "" for a map in memory; `percent` runs from 0, as
   the phase begins, to 100, as it ends, and never falls within a phase.
   Returns T3DCONV_CONTINUE, or T3DCONV_STOP to end the conversion: its
   result is then T3DCONV_ERROR_CANCELLED and nothing is written. */
typedef int (*t3dconv_progress_fn)(void* user_data, const char* map, t3dconv_phase phase, int percent);

/* Receives the next `size` bytes of the converted map, in the map's
   encoding; each line ends with a line feed. Returns 0 when it took them,
   anything else to refuse the rest (T3DCONV_ERROR_CANNOT_WRITE). */
typedef int (*t3dconv_write_fn)(void* user_data, const char* bytes, size_t size);

typedef struct t3dconv_options t3dconv_options;
typedef struct t3dconv_renames t3dconv_renames;
typedef struct t3dconv_cancel t3dconv_cancel;
typedef struct t3dconv_result t3dconv_result;

/* The version of the library, "0.4.0" say: T3DCONV_VERSION_STRING of the
   header it was built with. */
T3DCONV_C_API const char* t3dconv_version(void);

/* The encoding named "utf-8", "utf-16", "utf-16le", "utf-16be",
   "windows-1252" or "auto", in any case and with the usual other spellings
   ("UTF8", "cp1252"); -1 for another name or NULL. */
T3DCONV_C_API int t3dconv_parse_encoding(const char* name);

/* A kind in words for logs: "ok", "invalid_encoding", "cancelled"...;
   "unknown" for a value of no kind. */
T3DCONV_C_API const char* t3dconv_error_kind_name(t3dconv_error_kind kind);

/* ---- Options: what a conversion reads in, asks for, and reports to ----
   A new handle holds the defaults: UTF-8, no summary, threads allowed, no
   callbacks, output beside the input, no force, no dry run. NULL when there
   is no memory for it. Every setter returns T3DCONV_OK, or
   T3DCONV_ERROR_USAGE for a NULL handle or an unknown value (the options
   then stay as they were), or T3DCONV_ERROR_OUT_OF_MEMORY. */
T3DCONV_C_API t3dconv_options* t3dconv_options_new(void);
T3DCONV_C_API void t3dconv_options_free(t3dconv_options* options);
/* The encoding the map is read in and the output written in. */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_encoding(t3dconv_options* options,
                                                              t3dconv_encoding encoding);
/* Nonzero: collect what the conversion did, for the result's summary. */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_summarize(t3dconv_options* options, int summarize);
/* Zero: start no thread of the library's own, even for a large map. */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_threads(t3dconv_options* options, int use_threads);
/* Renames of the user's own, copied from `renames` (NULL: none). */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_renames(t3dconv_options* options,
                                                             const t3dconv_renames* renames);
/* The console messages go to `fn` (NULL: nowhere). */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_messages(t3dconv_options* options, t3dconv_message_fn fn,
                                                              void* user_data);
/* The progress goes to `fn` (NULL: nowhere): each phase as it begins and
   ends, and each whole percent of the conversion and of the links. */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_progress(t3dconv_options* options,
                                                              t3dconv_progress_fn fn, void* user_data);
/* A cancel another thread may request (NULL: none). It must outlive the
   conversions that use these options. */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_cancel(t3dconv_options* options,
                                                            const t3dconv_cancel* cancel);
/* t3dconv_convert_file: the directory the output goes into (NULL or "":
   beside the input); nonzero `force` converts a map named as an output of
   this converter too; nonzero `dry_run` converts but writes nothing (the
   output's directory is still checked, as writing would need it). */
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_output_directory(t3dconv_options* options,
                                                                      const char* directory);
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_force(t3dconv_options* options, int force);
T3DCONV_C_API t3dconv_error_kind t3dconv_options_set_dry_run(t3dconv_options* options, int dry_run);

/* ---- Cancel: a flag that ends the conversions using it ----
   Once requested it stays so: the conversions that look at it end soon
   after (at their next progress point, or while writing), with
   T3DCONV_ERROR_CANCELLED and nothing written. NULL when there is no
   memory. */
T3DCONV_C_API t3dconv_cancel* t3dconv_cancel_new(void);
T3DCONV_C_API void t3dconv_cancel_request(t3dconv_cancel* cancel);
T3DCONV_C_API void t3dconv_cancel_free(t3dconv_cancel* cancel);

/* ---- Renames of the user's own: the content of renames files ----
   Lines "Source=Target" rename a class, "package Old=New" a package (see
   <t3dconv/t3dconv.h>). NULL when there is no memory. */
T3DCONV_C_API t3dconv_renames* t3dconv_renames_new(void);
T3DCONV_C_API void t3dconv_renames_free(t3dconv_renames* renames);
/* Adds the renames of the `size` bytes at `text`, a renames file's content;
   `name` stands for the file in errors. All or nothing. The result (to be
   freed) tells: T3DCONV_OK, T3DCONV_ERROR_USAGE for a line at fault
   ("NAME:LINE: reason", with the line), T3DCONV_ERROR_INVALID_ENCODING for
   bytes that are not text. */
T3DCONV_C_API t3dconv_result* t3dconv_renames_add(t3dconv_renames* renames, const char* name,
                                                  const char* text, size_t size);
/* The same for the renames file `path`: T3DCONV_ERROR_CANNOT_READ when it
   cannot be read. */
T3DCONV_C_API t3dconv_result* t3dconv_renames_add_file(t3dconv_renames* renames, const char* path);
/* How many renames it holds. */
T3DCONV_C_API size_t t3dconv_renames_count(const t3dconv_renames* renames);

/* ---- Conversions ----
   Each returns a result, to be freed by t3dconv_result_free, whatever
   became of the map; NULL only when there is no memory for the result
   itself (the accessors take NULL as such a result: out of memory).
   `options` NULL: the defaults. */

/* Converts the `size` bytes at `bytes`, a map in the options' encoding,
   read where they are (not copied: they must not change during the call).
   The converted map goes to `write` in pieces when given, and into the
   result (t3dconv_result_output) otherwise. */
T3DCONV_C_API t3dconv_result* t3dconv_convert_map(const char* bytes, size_t size,
                                                  const t3dconv_options* options, t3dconv_write_fn write,
                                                  void* user_data);
/* Converts the map file `path` and writes MAP-Unreal.t3d beside it or into
   the options' output directory, replacing an older one only once complete:
   a failed or cancelled conversion leaves no file. */
T3DCONV_C_API t3dconv_result* t3dconv_convert_file(const char* path, const t3dconv_options* options);

/* ---- Results ----
   The strings stay valid until the result is freed. */
T3DCONV_C_API void t3dconv_result_free(t3dconv_result* result);
/* T3DCONV_OK when the map was converted (or the renames added). */
T3DCONV_C_API t3dconv_error_kind t3dconv_result_error_kind(const t3dconv_result* result);
/* Why not, in words, with no advice for the t3dconv command: "\"1-2\" is not a
   whole number", "cannot write out/e1-Unreal.t3d: Permission denied",
   "cancelled"; "" when converted. */
T3DCONV_C_API const char* t3dconv_result_message(const t3dconv_result* result);
/* The 1-based input line at fault, or 0 when no single line is. */
T3DCONV_C_API size_t t3dconv_result_error_line(const t3dconv_result* result);
/* For T3DCONV_ERROR_INVALID_ENCODING: an encoding the bytes seem to be in,
   to read them in instead (T3DCONV_ENCODING_AUTO when it is one of
   several); -1 when there is no telling. */
T3DCONV_C_API int t3dconv_result_suggested_encoding(const t3dconv_result* result);
/* t3dconv_convert_map without a write callback: the converted map, its
   size in `*size` (which may be NULL). It may hold NUL bytes (UTF-16);
   one follows its end. "" otherwise. */
T3DCONV_C_API const char* t3dconv_result_output(const t3dconv_result* result, size_t* size);
/* t3dconv_convert_file: where the converted map goes; "" otherwise. */
T3DCONV_C_API const char* t3dconv_result_output_path(const t3dconv_result* result);
/* What the map was read and written as (never auto), and the same in
   words, "utf-16 little-endian with byte-order mark" say; "" in words when
   the map was not read. */
T3DCONV_C_API t3dconv_encoding t3dconv_result_encoding(const t3dconv_result* result);
T3DCONV_C_API const char* t3dconv_result_encoding_name(const t3dconv_result* result);
/* The summary as one line of JSON, as `t3dconv --summary=json` prints it
   (its "map" is the path converted, "" for a map in memory): the outcome
   and reason, and with the options' summarize, the counts, the classes and
   the needs. */
T3DCONV_C_API const char* t3dconv_result_summary_json(const t3dconv_result* result);
/* The needs in words, as the summary of `t3dconv --summary` ends: lines
   "  needs: 1 package to port: JamesT (Texture: 40, Sound: 2)", "  uses
   from Unreal: ...", "  surfaces: ...", each ending in a line feed, each
   only when there is something to say. */
T3DCONV_C_API const char* t3dconv_result_needs_text(const t3dconv_result* result);
/* What the converted map needs (with the options' summarize): the packages
   its objects come from, in order of name, the textures its surfaces use,
   and the polygons without one. `index` counts from 0; past the end a name
   is "" and a count 0. */
T3DCONV_C_API size_t t3dconv_result_package_count(const t3dconv_result* result);
T3DCONV_C_API const char* t3dconv_result_package_name(const t3dconv_result* result, size_t index);
/* Nonzero for one of Unreal's own packages, which its editor has. */
T3DCONV_C_API int t3dconv_result_package_is_unreal(const t3dconv_result* result, size_t index);
T3DCONV_C_API size_t t3dconv_result_package_references(const t3dconv_result* result, size_t index);
T3DCONV_C_API size_t t3dconv_result_texture_count(const t3dconv_result* result);
T3DCONV_C_API const char* t3dconv_result_texture_name(const t3dconv_result* result, size_t index);
T3DCONV_C_API size_t t3dconv_result_texture_polygons(const t3dconv_result* result, size_t index);
T3DCONV_C_API size_t t3dconv_result_untextured_polygons(const t3dconv_result* result);

#ifdef __cplusplus
}
#endif

#endif /* T3DCONV_T3DCONV_C_H */
