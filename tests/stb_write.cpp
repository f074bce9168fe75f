// stb_image_write, with which the tests make their input pictures in forms the game's own
// PNG writer never writes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FILE_LIMITS
#include <stb_image_write.h>
