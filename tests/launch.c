/* launch [--append FILE | --at-start FILE] PROGRAM [ARGUMENT...]: runs the
   Windows program PROGRAM with the command line of its arguments, each
   quoted, every {D800} in them the lone UTF-16 unit D800, which an NTFS
   name may hold and no Unix argument can pass to wine; with --append, its
   standard output is FILE, opened as cmd's >>FILE opens it (at its end),
   with --at-start FILE opened at its start and not emptied (as a Unix
   shell's 1<>FILE), else the launcher's own.  Its status is PROGRAM's; 125 when FILE cannot be opened, 126 when
   PROGRAM cannot be started.  Built with mingw-w64 by .ci/windows.sh. */
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    int first = 1;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (argc > 3 && (wcscmp(argv[1], L"--append") == 0 || wcscmp(argv[1], L"--at-start") == 0)) {
        const int at_end = wcscmp(argv[1], L"--append") == 0;
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
        out = CreateFileW(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, NULL);
        if (out == INVALID_HANDLE_VALUE ||
            (at_end && SetFilePointer(out, 0, NULL, FILE_END) == INVALID_SET_FILE_POINTER)) {
            return 125;
        }
        first = 3;
    }
    size_t n = 1;
    for (int i = first; i < argc; ++i) {
        n += wcslen(argv[i]) + 3;
    }
    wchar_t* line = calloc(n, sizeof *line);
    wchar_t* p = line;
    for (int i = first; i < argc; ++i) {
        *p++ = L'"';
        for (const wchar_t* a = argv[i]; *a != 0; ++a) {
            if (wcsncmp(a, L"{D800}", 6) == 0) {
                *p++ = (wchar_t)0xD800;
                a += 5;
            } else {
                *p++ = *a;
            }
        }
        *p++ = L'"';
        *p++ = i + 1 < argc ? L' ' : 0;
    }
    STARTUPINFOW si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
        return 126;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD rc = 127;
    GetExitCodeProcess(pi.hProcess, &rc);
    return (int)rc;
}
