/* A Windows program that holds a file open as a CAD program may: for
   reading, shared with readers only ("read": FILE_SHARE_READ) or with no
   one ("none": 0), so that no other program can open it to write (or at
   all).  Once it has the file it makes the file READY, so that its caller
   knows the hold has begun; it lets go after MILLISECONDS, or as soon as
   the file RELEASE exists, and exits with status 0.  Status 1: it could
   not open FILE or make READY.  .ci/windows.sh builds it with mingw-w64.

     hold_open FILE read|none READY MILLISECONDS RELEASE */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    DWORD share = 0;
    DWORD limit = 0;
    DWORD start = 0;
    HANDLE held = INVALID_HANDLE_VALUE;
    HANDLE ready = INVALID_HANDLE_VALUE;
    if (argc != 6 || (strcmp(argv[2], "read") != 0 && strcmp(argv[2], "none") != 0)) {
        fputs("usage: hold_open FILE read|none READY MILLISECONDS RELEASE\n", stderr);
        return 2;
    }
    share = strcmp(argv[2], "read") == 0 ? FILE_SHARE_READ : 0;
    limit = (DWORD)strtoul(argv[4], NULL, 10);
    held = CreateFileA(argv[1], GENERIC_READ, share, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (held == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_open: cannot open %s: error %lu\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }
    ready = CreateFileA(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (ready == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_open: cannot make %s: error %lu\n", argv[3], (unsigned long)GetLastError());
        CloseHandle(held);
        return 1;
    }
    CloseHandle(ready);
    start = GetTickCount();
    while (GetTickCount() - start < limit && GetFileAttributesA(argv[5]) == INVALID_FILE_ATTRIBUTES) {
        Sleep(10);
    }
    CloseHandle(held);
    return 0;
}
