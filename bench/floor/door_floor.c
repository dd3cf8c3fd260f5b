/* The floor: the least a door started for a remote call can do, in plain C. It is started as the
 * door is (a configuration file on the command line, whose fourth line names the drop file, whose
 * first line names the port; NORVIKA_COM1 names its device), takes the line in raw mode, sends its
 * first bytes, then sends back what the caller types with one poll, one read and one write a key,
 * and ends when the line hangs up (or, as a plain program does, of SIGHUP's default). */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

/* The whole of a small file; 0 when it cannot be read. */
static ssize_t ReadSmallFile(const char *path, char *buffer, size_t room) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t got = read(fd, buffer, room - 1);
    close(fd);
    if (got < 0) got = 0;
    buffer[got] = '\0';
    return got;
}

/* Line `number` (from 1) of text, cut at its CR or LF, in place. */
static char *Line(char *text, int number) {
    for (int line = 1; line < number && text; ++line) {
        text = strchr(text, '\n');
        if (text) ++text;
    }
    if (!text) return NULL;
    text[strcspn(text, "\r\n")] = '\0';
    return text;
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    static char config[4096], drop[8192];
    if (ReadSmallFile(argv[1], config, sizeof config) == 0) return 2;
    const char *dropName = Line(config, 4);
    if (!dropName || ReadSmallFile(dropName, drop, sizeof drop) == 0) return 2;
    const char *port = Line(drop, 1);
    const char *device = getenv(port && strncmp(port, "COM2", 4) == 0 ? "NORVIKA_COM2" : "NORVIKA_COM1");
    if (!device) return 2;

    int line = open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line < 0) return 1;
    struct termios modes;
    if (tcgetattr(line, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(line, TCSANOW, &modes);
    }
    static const char first[] = "\33[2J\33[H\r\n";
    if (write(line, first, sizeof first - 1) < 0) return 1;

    char buffer[4096];
    for (;;) {
        struct pollfd look = {line, POLLIN, 0};
        if (poll(&look, 1, -1) < 0) continue;
        ssize_t got = read(line, buffer, sizeof buffer);
        if (got <= 0) return 0;
        if (write(line, buffer, (size_t)got) < 0) return 0;
    }
}
