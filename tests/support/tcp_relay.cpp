// A TCP relay for tests: listens on a loopback port and passes every connection on to a
// target port. Stopping this process (SIGSTOP) makes the server behind it look hung while
// the real server stays untouched for the other tests.
//   tcp_relay TARGET_PORT   prints the port it listens on, then relays until killed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int ConnectTo(unsigned short port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const auto target = static_cast<unsigned short>(std::atoi(argv[1]));
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 1;
    std::printf("%d\n", ntohs(a.sin_port));
    std::fflush(stdout);

    std::vector<int> peer(1024, -1);   // fd -> the other end
    std::vector<pollfd> fds;
    char buffer[65536];
    for (;;) {
        fds.assign(1, pollfd{listener, POLLIN, 0});
        for (int fd = 0; fd < static_cast<int>(peer.size()); ++fd)
            if (peer[fd] >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (p.fd == listener) {
                const int client = accept(listener, nullptr, nullptr);
                const int server = client >= 0 ? ConnectTo(target) : -1;
                if (client < 0 || server < 0 || client >= 1024 || server >= 1024) {
                    if (client >= 0) close(client);
                    if (server >= 0) close(server);
                    continue;
                }
                peer[client] = server;
                peer[server] = client;
                continue;
            }
            const int other = peer[p.fd];
            if (other < 0) continue;
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            bool ok = n > 0;
            for (ssize_t done = 0; ok && done < n;) {
                const ssize_t w = write(other, buffer + done, static_cast<size_t>(n - done));
                ok = w > 0;
                done += w > 0 ? w : 0;
            }
            if (!ok) {
                close(p.fd);
                close(other);
                peer[p.fd] = peer[other] = -1;
            }
        }
    }
}
