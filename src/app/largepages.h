#pragma once
// Memory for the start of a large collection. A new process meets each
// 4 KB page of memory it first writes with a page fault, and the first read
// of a large index writes some 40 MB (its text and a string for every
// field): on some machines those faults cost more than the work itself.
// glibc's malloc can ask the kernel for transparent huge pages (2 MB, one
// fault each), but only when told so through GLIBC_TUNABLES as the process
// starts.

// Called first in main(): when the kernel offers huge pages on request, the
// C library can use them and the user has set no GLIBC_TUNABLES of their own,
// the program is started once more in the same process (exec, the same
// process id, arguments and open files) with glibc.malloc.hugetlb=1. In the
// process started so, the environment is put back as it was, so that
// programs it starts see the user's own. Returns when nothing was done, or
// when the exec failed. To keep the first process (under valgrind, which
// does not follow an exec by default), set GLIBC_TUNABLES, even empty.
void StartWithLargePages(char **argv);
