/* The C interface from a C program (built as C99): the worked example's
   temp.txt, through the cursor and the line function, byte for byte; the
   count; a refusal with its text; a cursor copied; misuse.  Prints what
   differs and ends with status 1, or with 0. */
#include <clothoid_c.h>

#include <stdio.h>
#include <string.h>

static int failed = 0;

static void check(int ok, const char* what)
{
    /* A failure is recorded but does not stop the run, so later checks still report; failed
       becomes the exit status. */
    if (!ok) {
        printf("FAIL: %s\n", what);
        failed = 1;
    }
}

int main(void)
{
    static const char want[] =
        "pt 2.000000e+003 2.000000e+003\r\n"
        "pt 2.016654e+003 1.199498e+004\r\n"
        "pt 2.133130e+003 2.197920e+004\r\n"
        "pt 2.448923e+003 3.194894e+004\r\n"
        "pt 3.062981e+003 4.189449e+004\r\n"
        "pt 4.073207e+003 5.179726e+004\r\n";
    const clothoid_reference ref = {1000.0, 2000.0, 1000.0, 3000.0};
    clothoid_cursor cursor;
    clothoid_cursor copy;
    char text[CLOTHOID_TEXT_SIZE];
    char temp[8 * CLOTHOID_LINE_SIZE];
    double yx[2 * 4];
    size_t len = 0;
    size_t n;
    size_t i;

    check(sizeof(clothoid_cursor) == CLOTHOID_CURSOR_SIZE, "the cursor's size");
    check(strcmp(clothoid_version(), CLOTHOID_VERSION) == 0, "the version at run time is the header's");
    check(clothoid_version_number() == CLOTHOID_VERSION_NUMBER, "the version number");

    check(clothoid_start(&cursor, &ref, 100.0, 0.0, 50.0, 10.0, 1.0, text, sizeof text) == CLOTHOID_OK,
          "the worked example starts");
    /* Stations 0, 10, 20, 30, 40 and 50. */
    check(clothoid_count(&cursor) == 6.0, "the worked example has 6 points");
    /* Copied before any point is taken, so the copy still stands at the first station after the
       loop has used up cursor. */
    copy = cursor;
    /* Six points through room for four: the calls give 4, then 2, then 0, which ends the loop. */
    while ((n = clothoid_next(&cursor, yx, 4)) > 0) {
        for (i = 0; i < n; ++i) {
            len += clothoid_line(yx[2 * i], yx[2 * i + 1], temp + len, sizeof temp - len);
        }
    }
    /* Six lines of 32 bytes make 192; the terminating null of want is not counted. The length is
       compared first, so memcmp runs only on equal sizes. */
    check(len == sizeof want - 1 && memcmp(temp, want, len) == 0, "the worked example's temp.txt");
    check(clothoid_status(&cursor, text, sizeof text) == CLOTHOID_OK, "the run ends complete");
    check(clothoid_next(&copy, yx, 1) == 1 && yx[0] == 2000.0 && yx[1] == 2000.0, "a copy starts again");
    /* The copy has given one point already, so skipping four leaves only the sixth, whose line
       starts at byte 160 of want. The order of the && operands matters, as each call moves the
       copy on. */
    check(clothoid_skip(&copy, 4) == 4 && clothoid_next(&copy, yx, 4) == 1 &&
              clothoid_line(yx[0], yx[1], temp, sizeof temp) == 32 && memcmp(temp, want + 5 * 32, 32) == 0,
          "a copy moved past four points gives the last");

    check(clothoid_start(&cursor, &ref, 100.0, 0.0, 1e300, 1e-300, 1.0, text, sizeof text) == CLOTHOID_REFUSED,
          "a pitch too small is refused");
    /* The bound is 2^943, half the spacing of doubles at 1e300: a smaller pitch added there would
       leave the station unchanged. */
    check(strcmp(text, "pitch 1e-300 is too small to advance the station between 0 and 1e+300 "
                       "(it must exceed 7.435084542388915e+283)") == 0,
          "the refusal's text");
    /* Here text holds what the refused start wrote, whichever check failed. */
    if (failed) {
        printf("  text: %s\n", text);
    }
    check(clothoid_next(&cursor, yx, 4) == 0, "a refused cursor gives no point");
    check(clothoid_next(NULL, yx, 4) == 0 && clothoid_evaluate(1.0, 1.0, NULL) == CLOTHOID_MISUSE,
          "misuse is a status");
    if (!failed) {
        printf("the C interface from C: the worked example's %u bytes\n", (unsigned)len);
    }
    return failed;
}
