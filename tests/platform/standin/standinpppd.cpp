// A stand-in for pppd in a network namespace made by the test. It reads its options the way
// pppd does and refuses what pppd would refuse; then, instead of negotiating PPP (the
// kernel here has none), it makes a TUN interface with the addresses the test chose, moves
// bytes through it, runs the hooks and ends with the status the test asks for.
//
// Called as xl2tpd (-D -c <config> ...) it does the same with the configuration's options
// file, as xl2tpd's own pppd would.
//
// Copied under the name "svchost.exe" it only waits to be ended: a decoy for the process
// table tests.
//
// VOLTARI_STANDIN_RECORD   file: the arguments, then the options as read ("name value")
// VOLTARI_STANDIN_EXIT     end with this status before the link comes up
// VOLTARI_STANDIN_SAY      a line to print first (as pppd's output)
// VOLTARI_STANDIN_LOCAL / _REMOTE / _IFNAME   the link (10.64.0.2, 10.64.0.1, ppp0)
// VOLTARI_STANDIN_DROP     once up, end with this status after VOLTARI_STANDIN_DROP_MS
// Once up: 3 packets of 1000 bytes come in, 2 datagrams of 500 bytes go out.

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_ended = 0;

void onSignal(int)
{
    g_ended = 1;
}

std::string env(const char *name, const char *fallback = "")
{
    const char *value = std::getenv(name);
    return value ? value : fallback;
}

const std::set<std::string> kFlags = {
    "noauth",      "noipdefault",   "defaultroute",     "refuse-eap",       "refuse-pap",
    "refuse-chap", "refuse-mschap", "refuse-mschap-v2", "require-mppe-128", "novj",
    "nobsdcomp",   "nodeflate",     "nodetach"};
const std::set<std::string> kWithValue = {"lcp-echo-interval",
                                          "lcp-echo-failure",
                                          "ip-up-script",
                                          "ip-down-script",
                                          "pty",
                                          "user",
                                          "password",
                                          "file"};

// pppd's word reader: comments, quotes, backslash escapes (octal, \n, \t...).
bool readWords(const std::string &text, std::vector<std::string> &words)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        std::string word;
        bool quoted = false;
        while (i < text.size()) {
            const char d = text[i];
            if (d == '"') {
                quoted = !quoted;
                ++i;
            } else if (d == '\\' && i + 1 < text.size()) {
                const char e = text[i + 1];
                i += 2;
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                         ++k)
                        value = value * 8 + (text[i++] - '0');
                    word += char(value);
                } else if (e == 'n') {
                    word += '\n';
                } else if (e == 't') {
                    word += '\t';
                } else {
                    word += e;
                }
            } else if (!quoted && std::isspace(static_cast<unsigned char>(d))) {
                break;
            } else {
                word += d;
                ++i;
            }
        }
        if (quoted)
            return false;
        words.push_back(word);
    }
    return true;
}

// Returns 0, or the status pppd would end with.
int parse(const std::vector<std::string> &words, std::multimap<std::string, std::string> &out,
          int depth)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &name = words[i];
        if (kFlags.count(name)) {
            out.emplace(name, "");
            continue;
        }
        if (!kWithValue.count(name)) {
            std::fprintf(stderr, "pppd: unrecognized option '%s'\n", name.c_str());
            return 2;
        }
        if (i + 1 >= words.size()) {
            std::fprintf(stderr, "pppd: option '%s' requires an argument\n", name.c_str());
            return 2;
        }
        const std::string &value = words[++i];
        if (name != "file") {
            out.emplace(name, value);
            continue;
        }
        // Like pppd it reads the file; unlike pppd it insists the file is private.
        struct stat st {};
        if (depth > 2 || ::stat(value.c_str(), &st) != 0 || (st.st_mode & 0077) != 0 ||
            st.st_uid != ::geteuid()) {
            std::fprintf(stderr, "pppd: %s: missing or readable by others\n", value.c_str());
            return 1;
        }
        std::ifstream file(value);
        std::stringstream text;
        text << file.rdbuf();
        std::vector<std::string> inner;
        if (!readWords(text.str(), inner)) {
            std::fprintf(stderr, "pppd: unterminated quoted string in %s\n", value.c_str());
            return 2;
        }
        if (const int status = parse(inner, out, depth + 1))
            return status;
    }
    return 0;
}

std::string option(const std::multimap<std::string, std::string> &options, const char *name)
{
    const auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
}

int run(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    std::vector<std::string> copy = argv;
    for (std::string &arg : copy)
        args.push_back(arg.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As pppd runs its hooks: a clean environment with a path.
void runHook(const std::string &script, const std::string &ifname, const std::string &local,
             const std::string &remote)
{
    if (script.empty() || ::access(script.c_str(), X_OK) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        char *const args[] = {const_cast<char *>(script.c_str()),
                              const_cast<char *>(ifname.c_str()),
                              const_cast<char *>("/dev/pts/9"),
                              const_cast<char *>("0"),
                              const_cast<char *>(local.c_str()),
                              const_cast<char *>(remote.c_str()),
                              const_cast<char *>(""),
                              nullptr};
        char *const environment[] = {const_cast<char *>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"),
                                     nullptr};
        ::execve(script.c_str(), args, environment);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

unsigned short checksum(const unsigned char *data, std::size_t size)
{
    unsigned long sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += (unsigned(data[i]) << 8) | data[i + 1];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<unsigned short>(~sum);
}

// One IPv4 UDP packet of `size` bytes from remote to local whose UDP checksum is wrong: the
// kernel counts it as received and drops it without answering.
std::vector<unsigned char> incomingPacket(std::size_t size, in_addr from, in_addr to)
{
    std::vector<unsigned char> packet(size, 0x5A);
    packet[0] = 0x45;
    packet[1] = 0;
    packet[2] = static_cast<unsigned char>(size >> 8);
    packet[3] = static_cast<unsigned char>(size);
    packet[4] = packet[5] = packet[6] = packet[7] = 0;
    packet[8] = 64;
    packet[9] = IPPROTO_UDP;
    packet[10] = packet[11] = 0;
    std::memcpy(&packet[12], &from, 4);
    std::memcpy(&packet[16], &to, 4);
    const unsigned short ipSum = checksum(packet.data(), 20);
    packet[10] = static_cast<unsigned char>(ipSum >> 8);
    packet[11] = static_cast<unsigned char>(ipSum);
    const std::size_t udp = size - 20;
    packet[20] = 0x30; // source port 12345
    packet[21] = 0x39;
    packet[22] = 0x00; // destination port 9
    packet[23] = 0x09;
    packet[24] = static_cast<unsigned char>(udp >> 8);
    packet[25] = static_cast<unsigned char>(udp);
    packet[26] = 0x12; // deliberately wrong
    packet[27] = 0x34;
    return packet;
}

int openTun(const std::string &name)
{
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::snprintf(request.ifr_name, IFNAMSIZ, "%s", name.c_str());
    if (::ioctl(fd, TUNSETIFF, &request) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream file(path);
    file << text;
}

void record(const std::vector<std::string> &argv,
            const std::multimap<std::string, std::string> &options)
{
    const std::string path = env("VOLTARI_STANDIN_RECORD");
    if (path.empty())
        return;
    std::ofstream file(path);
    for (const std::string &arg : argv)
        file << "arg " << arg << '\n';
    for (const auto &[name, value] : options)
        file << "option " << name << (value.empty() ? "" : " ") << value << '\n';
}

// Brings the link up, moves the bytes, runs ip-up; 0 or a failure status.
int bringUp(const std::multimap<std::string, std::string> &options, int &tun)
{
    const std::string ifname = env("VOLTARI_STANDIN_IFNAME", "ppp0");
    const std::string local = env("VOLTARI_STANDIN_LOCAL", "10.64.0.2");
    const std::string remote = env("VOLTARI_STANDIN_REMOTE", "10.64.0.1");
    in_addr localAddress{};
    in_addr remoteAddress{};
    if (::inet_pton(AF_INET, local.c_str(), &localAddress) != 1 ||
        ::inet_pton(AF_INET, remote.c_str(), &remoteAddress) != 1)
        return 1;
    std::printf("Connect: %s <--> /dev/pts/9\n", ifname.c_str());
    std::printf("CHAP authentication succeeded\n");
    std::fflush(stdout);
    tun = openTun(ifname);
    if (tun < 0)
        return 1;
    // Only the bytes moved here cross the interface: no IPv6 chatter.
    writeFile("/proc/sys/net/ipv6/conf/" + ifname + "/disable_ipv6", "1");
    if (run({"ip", "addr", "add", local, "peer", remote + "/32", "dev", ifname}) != 0 ||
        run({"ip", "link", "set", ifname, "up"}) != 0)
        return 1;
    std::printf("local  IP address %s\nremote IP address %s\n", local.c_str(), remote.c_str());
    std::fflush(stdout);

    for (int i = 0; i < 3; ++i) {
        const auto packet = incomingPacket(1000, remoteAddress, localAddress);
        if (::write(tun, packet.data(), packet.size()) != ssize_t(packet.size()))
            return 1;
    }
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr = remoteAddress;
    const std::vector<char> payload(500 - 28, 'x');
    for (int i = 0; i < 2; ++i) {
        if (::sendto(udp, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr *>(&to),
                     sizeof to) != ssize_t(payload.size()))
            return 1;
        char sink[2048];
        pollfd ready{tun, POLLIN, 0};
        if (::poll(&ready, 1, 2000) == 1) {
            [[maybe_unused]] const ssize_t n = ::read(tun, sink, sizeof sink);
        }
    }
    ::close(udp);
    runHook(option(options, "ip-up-script"), ifname, local, remote);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string self = argv[0];
    if (self.size() >= 11 && self.compare(self.size() - 11, 11, "svchost.exe") == 0) {
        for (;;)
            ::pause();
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &action, nullptr);

    std::vector<std::string> words(argv + 1, argv + argc);
    // As xl2tpd -D -c <config>: its pppd runs with the configuration's options file.
    if (argc > 3 && words[0] == "-D" && words[1] == "-c") {
        std::ifstream config(words[2]);
        std::string line;
        std::string optionsFile;
        while (std::getline(config, line)) {
            if (line.rfind("pppoptfile = ", 0) == 0)
                optionsFile = line.substr(13);
        }
        words = {"file", optionsFile, "nodetach", "pty", "l2tp"};
    }
    std::multimap<std::string, std::string> options;
    if (const int status = parse(words, options, 0))
        return status;
    record(std::vector<std::string>(argv, argv + argc), options);
    if (!options.count("nodetach")) {
        std::fprintf(stderr, "pppd: the dialler must keep pppd attached\n");
        return 2;
    }
    if (option(options, "pty").empty()) {
        std::fprintf(stderr, "pppd: no device specified and stdin is not a tty\n");
        return 2;
    }
    const std::string say = env("VOLTARI_STANDIN_SAY");
    if (!say.empty()) {
        std::printf("%s\n", say.c_str());
        std::fflush(stdout);
    }
    const std::string early = env("VOLTARI_STANDIN_EXIT");
    if (!early.empty())
        return std::atoi(early.c_str());

    int tun = -1;
    if (const int status = bringUp(options, tun))
        return status;
    const std::string drop = env("VOLTARI_STANDIN_DROP");
    const int dropMs = std::atoi(env("VOLTARI_STANDIN_DROP_MS", "200").c_str());
    int waited = 0;
    while (!g_ended && (drop.empty() || waited < dropMs)) {
        ::poll(nullptr, 0, 20);
        waited += 20;
    }
    runHook(option(options, "ip-down-script"), env("VOLTARI_STANDIN_IFNAME", "ppp0"),
            env("VOLTARI_STANDIN_LOCAL", "10.64.0.2"), env("VOLTARI_STANDIN_REMOTE", "10.64.0.1"));
    ::close(tun);
    return g_ended ? 5 : std::atoi(drop.c_str());
}
