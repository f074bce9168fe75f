// stb_image_write, with which the converter's target makes its seeds in every format it reads.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FILE_LIMITS
#include <stb_image_write.h>
