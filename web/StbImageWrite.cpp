// stb's PNG writer for the web build, which has no libstb to link.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
