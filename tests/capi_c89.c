/* The header of the C interface as a C89 compiler takes it: compiled with
   -std=c89 -pedantic -Werror, linked and run by nothing. */
#include <clothoid_c.h>

size_t capi_c89(const clothoid_reference* ref, double* yx);

size_t capi_c89(const clothoid_reference* ref, double* yx)
{
    clothoid_cursor c;
    char text[CLOTHOID_TEXT_SIZE];
    if (clothoid_start(&c, ref, 100.0, 0.0, 50.0, 10.0, 1.0, text, sizeof text) != CLOTHOID_OK) {
        return 0;
    }
    return clothoid_next(&c, yx, 1);
}
