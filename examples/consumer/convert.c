/* Converts a map through the library's C interface and prints it:
     convert [MAP]
   MAP is read whole and converted in memory, its converted bytes written
   to standard output as they come; without MAP, a small map of its own.
   What went wrong goes to standard error, with its kind. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <t3dconv/t3dconv_c.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static const char kSmallMap[] = "Begin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\n";

/* The bytes of the file `path`, in `*size`; NULL when it cannot be read. */
static char* ReadWhole(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  char* bytes = NULL;
  size_t used = 0, room = 0;
  int failed = file == NULL;
  while (!failed) {
    size_t got;
    if (used == room) {
      char* larger = realloc(bytes, room = room * 2 + 65536);
      if (larger == NULL) {
        failed = 1;
        break;
      }
      bytes = larger;
    }
    got = fread(bytes + used, 1, room - used, file);
    used += got;
    if (got == 0) break;
  }
  if (file != NULL) {
    failed = failed || ferror(file);
    fclose(file);
  }
  if (failed) {
    free(bytes);
    return NULL;
  }
  *size = used;
  return bytes;
}

/* The converted map's next bytes, to standard output. */
static int WriteOut(void* user_data, const char* bytes, size_t size) {
  (void)user_data;
  return fwrite(bytes, 1, size, stdout) == size ? 0 : 1;
}

int main(int argc, char** argv) {
  const char* bytes = kSmallMap;
  size_t size = strlen(kSmallMap);
  char* read = NULL;
  t3dconv_result* result;
  int status = 0;
  if (argc > 2) {
    fprintf(stderr, "usage: convert [MAP]\n");
    return 2;
  }
  if (strcmp(t3dconv_version(), T3DCONV_VERSION_STRING) != 0) {
    fprintf(stderr, "built with t3dconv %s, running with %s\n", T3DCONV_VERSION_STRING, t3dconv_version());
    return 1;
  }
#ifdef _WIN32
  /* The map's own line ends, not the console's. */
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc == 2) {
    read = ReadWhole(argv[1], &size);
    if (read == NULL) {
      fprintf(stderr, "%s: cannot be read\n", argv[1]);
      return 1;
    }
    bytes = read;
  }
  result = t3dconv_convert_map(bytes, size, NULL, WriteOut, NULL);
  if (t3dconv_result_error_kind(result) != T3DCONV_OK) {
    fprintf(stderr, "%s: line %lu: %s\n", t3dconv_error_kind_name(t3dconv_result_error_kind(result)),
            (unsigned long)t3dconv_result_error_line(result), t3dconv_result_message(result));
    status = 1;
  }
  t3dconv_result_free(result);
  free(read);
  return status;
}
