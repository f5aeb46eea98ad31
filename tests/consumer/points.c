/* A C program of the C interface's users: the points of the run of its
   command line (the tool's arguments) through the cursor, each line of the
   tool made by the line function, into the file named by the seventh
   argument. */
#include <clothoid_c.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    clothoid_cursor cursor;
    char text[CLOTHOID_TEXT_SIZE];
    char line[CLOTHOID_LINE_SIZE];
    double yx[2 * 1000];
    size_t n;
    size_t i;
    int status;
    FILE* out;
    if (argc != 8) {
        fprintf(stderr, "usage: points REFERENCE A L1 L2 PITCH WIDTH OUTPUT\n");
        return 1;
    }
    status = clothoid_start_file(&cursor, argv[1], atof(argv[2]), atof(argv[3]), atof(argv[4]), atof(argv[5]),
                                 atof(argv[6]), text, sizeof text);
    if (status != CLOTHOID_OK) {
        fprintf(stderr, "points: %s (status %d)\n", text, status);
        return status;
    }
    out = fopen(argv[7], "wb");
    if (out == NULL) {
        return 1;
    }
    while ((n = clothoid_next(&cursor, yx, 1000)) > 0) {
        for (i = 0; i < n; ++i) {
            fwrite(line, 1, clothoid_line(yx[2 * i], yx[2 * i + 1], line, sizeof line), out);
        }
    }
    status = clothoid_status(&cursor, text, sizeof text);
    if (fclose(out) != 0) {
        return 1;
    }
    printf("%s %.17g points\n", clothoid_version(), clothoid_count(&cursor));
    return status;
}
