/* Runs a program one instruction at a time under ptrace and notes every address of its own code
 * that it runs, in the order first run: "<order> <offset in the program's file image, hex>" a line
 * into the output file. For make code-order: what a call runs is laid out together in the door's
 * link (cmake/door_code_order.ld). Slow (a second or two per million instructions), and a tool of
 * the developer's only. Usage: door_trace_code OUTPUT PROGRAM [ARGUMENT...] */
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        fputs("usage: door_trace_code OUTPUT PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, 0, 0);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return 1; /* stopped at its exec */

    /* Its executable mapping, and where its file image begins. */
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/maps", (int)pid);
    FILE *maps = fopen(path, "r");
    if (!maps) return 1;
    unsigned long low = 0, high = 0, base = ~0UL;
    char line[1024];
    while (fgets(line, sizeof line, maps)) {
        unsigned long from, to, offset;
        char modes[8];
        if (sscanf(line, "%lx-%lx %7s %lx", &from, &to, modes, &offset) != 4 || !strstr(line, argv[2])) continue;
        if (from - offset < base) base = from - offset;
        if (modes[2] == 'x') {
            low = from;
            high = to;
        }
    }
    fclose(maps);
    if (high <= low) return 1;
    uint32_t *first = calloc(high - low, sizeof *first); /* 0: never run */
    if (!first) return 1;
    uint32_t order = 0;

    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SINGLESTEP, pid, 0, signal) != 0) break;
        if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
        /* A signal for the program is handed on at the next step. */
        signal = WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
        unsigned long at = (unsigned long)ptrace(PTRACE_PEEKUSER, pid, offsetof(struct user_regs_struct, rip), 0);
        if (at >= low && at < high && first[at - low] == 0) first[at - low] = ++order;
    }

    FILE *out = fopen(argv[1], "w");
    if (!out) return 1;
    for (unsigned long i = 0; i < high - low; ++i)
        if (first[i]) fprintf(out, "%u %lx\n", first[i], low + i - base);
    fclose(out);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}
