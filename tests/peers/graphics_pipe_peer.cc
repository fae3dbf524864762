// A stand-in for the outside graphics program of the graphics pipe device:
// it reads the engine's messages on standard input, logs each one as a line
// of text, and answers as the protocol asks, or as its script says
// otherwise (a wrong byte, an abort, silence, death, a bad start-up block,
// too many points).
//
// It is started with no arguments, as the device starts its program: the
// log's path is in GRAPHICS_PIPE_PEER_LOG and the script's, if any, in
// GRAPHICS_PIPE_PEER_SCRIPT.  The script holds one directive a line, each used once, by the first
// message of its opcode (an extension's opcode has three letters and no
// body here): "ack OP BYTE" answers BYTE instead of the
// acknowledgement, "die OP" exits without answering, "hang OP" never
// answers nor ends (interrupts and termination requests ignored; only a
// kill ends it), "pen N" answers N
// points to the next read-pen request, "menu COUNT CHOICE" answers the next
// menu, "word K VALUE" sets word K of the start-up block, "hook N M" answers
// counts N and M to the next hook, "chosen K" chooses rows 1..K of the next
// brush, "pick K R..." answers the count K and the rows R... to it.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

FILE *log_file = nullptr;
std::multimap<std::string, std::vector<std::string>> script;

bool take(const std::string &key, std::vector<std::string> &args) {
    auto it = script.find(key);
    if (it == script.end()) return false;
    args = it->second;
    script.erase(it);
    return true;
}

void read_exact(void *into, size_t n) {
    if (n && std::fread(into, 1, n, stdin) != n) {
        std::fprintf(log_file, "EOF\n");
        std::fclose(log_file);
        std::exit(0);
    }
}
int32_t i32() {
    int32_t v;
    read_exact(&v, 4);
    return v;
}
float f32() {
    float v;
    read_exact(&v, 4);
    return v;
}
std::vector<float> floats(int32_t n) {
    std::vector<float> v(n > 0 ? static_cast<size_t>(n) : 0);
    read_exact(v.data(), v.size() * 4);
    return v;
}
void put(const void *p, size_t n) { std::fwrite(p, 1, n, stdout); }
void put_i32(int32_t v) { put(&v, 4); }
void put_f32(float v) { put(&v, 4); }

void hang_if_asked(char op) {
    std::vector<std::string> a;
    if (!take(std::string("hang ") + op, a)) return;
    std::fprintf(log_file, "hung\n");
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    for (;;) pause();
}

// The acknowledgement of op, unless the script answers otherwise, dies or
// hangs.
void ack(char op) {
    std::vector<std::string> a;
    hang_if_asked(op);
    if (take(std::string("die ") + op, a)) {
        std::fprintf(log_file, "died\n");
        std::fclose(log_file);
        std::exit(0);
    }
    char byte = op;
    if (take(std::string("ack ") + op, a) && !a.empty()) byte = a[0][0];
    put(&byte, 1);
}

std::string list(const std::vector<float> &v) {
    std::ostringstream s;
    for (float x : v) s << ' ' << x;
    return s.str();
}

void startup() {
    int32_t n = i32();
    std::string words;
    for (int32_t k = 0; k < n; k++) words += ' ' + std::to_string(i32());
    std::fprintf(log_file, "M %d%s\n", n, words.c_str());
    float block[200] = {};
    block[19] = 10, block[20] = 16;              // character cell
    block[21] = 0, block[22] = 1000;             // device extent
    block[23] = 0, block[24] = 800;
    block[25] = 0.5f, block[26] = 0.5f;          // reference point in the cell
    block[27] = 0.01f, block[28] = 0.01f;        // inches per raster
    block[29] = -42, block[30] = 1, block[0] = 1;  // device code, rotation, scaling
    hang_if_asked('M');
    std::vector<std::string> a;
    while (take("word", a)) block[std::atoi(a[0].c_str())] = std::strtof(a[1].c_str(), nullptr);
    if (take("die M", a)) {
        put(block, 100);
        std::fflush(stdout);
        std::fprintf(log_file, "died\n");
        std::exit(0);
    }
    put(block, sizeof block);
}

}  // namespace

int main() {
    const char *log_path = std::getenv("GRAPHICS_PIPE_PEER_LOG");
    const char *script_path = std::getenv("GRAPHICS_PIPE_PEER_SCRIPT");
    log_file = std::fopen(log_path ? log_path : "/dev/null", "w");
    if (!log_file) return 2;
    std::setvbuf(log_file, nullptr, _IOLBF, 0);
    if (script_path) {
        std::ifstream in(script_path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string verb, op;
            words >> verb;
            std::vector<std::string> rest;
            for (std::string w; words >> w;) rest.push_back(w);
            std::string key = verb;
            if ((verb == "ack" || verb == "die" || verb == "hang") && !rest.empty()) {
                key += ' ' + rest[0];
                rest.erase(rest.begin());
            }
            if (!verb.empty()) script.emplace(key, rest);
        }
    }
    for (;;) {
        int c = std::fgetc(stdin);
        if (c == EOF) {
            std::fprintf(log_file, "EOF\n");
            break;
        }
        const char op = static_cast<char>(c);
        std::vector<std::string> a;
        switch (op) {
        case 'M': startup(); break;
        case 'D': {
            int32_t n = i32();
            std::vector<float> v = floats(n);
            std::string pairs;
            for (size_t k = 0; k + 1 < v.size(); k += 2)
                pairs += ' ' + std::to_string(static_cast<int>(v[k])) + '=' + list({v[k + 1]}).substr(1);
            std::fprintf(log_file, "D %d%s\n", n, pairs.c_str());
            ack('D');
            break;
        }
        case 'L':
        case 'G':
        case 'P':
        case 'S': {
            int32_t n = i32();
            std::string text;
            for (int k = 0; k < (op == 'S' ? 4 : 2); k++) text += " |" + list(floats(n));
            std::fprintf(log_file, "%c %d%s\n", op, n, text.c_str());
            ack(op);
            put_f32(0.25f), put_f32(0.75f);
            break;
        }
        case 'T': {
            int32_t n = i32();
            float x = f32(), y = f32(), adj = f32();
            std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
            read_exact(s.data(), s.size());
            std::fprintf(log_file, "T %d %g %g %g \"%s\"\n", n, x, y, adj, s.c_str());
            ack('T');
            put_f32(0.5f), put_f32(0.5f);
            break;
        }
        case 'Q': {
            int32_t nmax = i32();
            std::fprintf(log_file, "Q %d\n", nmax);
            ack('Q');
            int32_t n = take("pen", a) ? std::atoi(a[0].c_str()) : 1;
            put_i32(n);
            for (int32_t k = 0; k < 2 * n; k++) put_f32(static_cast<float>(k + 1));
            break;
        }
        case 'h': {
            int32_t type = i32(), n = i32();
            std::vector<float> x = floats(n);
            int32_t m = i32();
            std::vector<float> y = floats(m);
            std::fprintf(log_file, "h %d %d%s | %d%s\n", type, n, list(x).c_str(), m, list(y).c_str());
            ack('h');
            int32_t n2 = n, m2 = m;
            if (take("hook", a)) n2 = std::atoi(a[0].c_str()), m2 = std::atoi(a[1].c_str());
            put_i32(n2);
            for (int32_t k = 0; k < n2; k++) put_f32(10.0f + static_cast<float>(k));
            put_i32(m2);
            for (int32_t k = 0; k < m2; k++) put_f32(20.0f + static_cast<float>(k));
            break;
        }
        case 'z': {
            int kind = std::fgetc(stdin);
            if (kind != 'm') {
                // Extensions: this stand-in knows three-letter opcodes
                // without a body only.
                char opcode[4] = {};
                read_exact(opcode, 3);
                std::fprintf(log_file, "z%c %s\n", kind, opcode);
                break;
            }
            int32_t k = i32(), total = i32();
            std::vector<int32_t> lengths(static_cast<size_t>(k > 0 ? k : 0));
            for (int32_t &l : lengths) l = i32();
            std::string bytes(static_cast<size_t>(total > 0 ? total : 0), '\0');
            read_exact(bytes.data(), bytes.size());
            std::string items;
            for (size_t at = 0; at < bytes.size(); at += std::strlen(bytes.c_str() + at) + 1)
                items += " \"" + std::string(bytes.c_str() + at) + '"';
            std::fprintf(log_file, "zm %d %d%s\n", k, total, items.c_str());
            ack('z');
            int32_t count = 4, choice = 1;
            if (take("menu", a)) count = std::atoi(a[0].c_str()), choice = std::atoi(a[1].c_str());
            put_i32(count);
            if (count == 4) put_i32(choice);
            for (int32_t k = 0; count != 4 && k < count; k++) put("", 1);
            break;
        }
        case 'm': {
            int mode = std::fgetc(stdin);
            std::fprintf(log_file, "m %c\n", mode);
            ack('m');
            char echo = static_cast<char>(mode);
            put(&echo, 1);
            break;
        }
        case 's': {
            int32_t n = i32();
            std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
            read_exact(text.data(), text.size());
            std::fprintf(log_file, "s %s\n", text.c_str());
            ack('s');
            break;
        }
        case 'i': {
            std::string text;
            for (int k = 0; k < 3; k++) {
                int32_t n = i32();
                text += ' ' + std::to_string(n) + list(floats(n)) + " |";
            }
            text += list(floats(3));
            std::fprintf(log_file, "i%s\n", text.c_str());
            ack('i');
            break;
        }
        case 'b':
        case 'r': {
            int32_t rows = i32(), columns = i32();
            std::string text = ' ' + std::to_string(rows) + ' ' + std::to_string(columns);
            text += list(floats(rows * columns));
            if (op == 'b') {
                const int32_t hist = i32(), spin = i32();
                text += " | " + std::to_string(hist) + ' ' + std::to_string(spin);
            }
            for (int block = 0; block < (op == 'b' ? 2 : 1); block++) {
                int32_t total = i32();
                text += " | " + std::to_string(total);
                for (int32_t k = 0; k < (block == 0 ? columns : rows); k++) {
                    std::string label(static_cast<size_t>(i32()), '\0');
                    read_exact(label.data(), label.size());
                    text += " \"" + std::string(label.c_str()) + '"';
                }
            }
            if (op == 'r') text += std::string(" | ") + static_cast<char>(std::fgetc(stdin));
            text += " |";  // the highlight words are integers
            for (int32_t k = 0; k < rows; k++) text += ' ' + std::to_string(i32());
            std::fprintf(log_file, "%c%s\n", op, text.c_str());
            ack(op);
            if (op == 'b' && take("pick", a)) {
                put_i32(std::atoi(a[0].c_str()));
                for (size_t i = 1; i < a.size(); i++) put_i32(std::atoi(a[i].c_str()));
            } else if (op == 'b') {
                int32_t k = take("chosen", a) ? std::atoi(a[0].c_str()) : 1;
                put_i32(k);
                for (int32_t i = 0; i < k; i++) put_i32(i + 1);
            }
            break;
        }
        case 'E':
        case 'W':
        case 'd':
            std::fprintf(log_file, "%c\n", op);
            ack(op);
            break;
        case 'X':
            std::fprintf(log_file, "X\n");
            put("X", 1);
            std::fflush(stdout);
            break;
        default: std::fprintf(log_file, "unknown %d\n", c); break;
        }
        std::fflush(stdout);
    }
    std::fclose(log_file);
    return 0;
}
