/*
 * Reads a command's arguments against its CommandHelp and prints usage and help from the same
 * description. readCommandLine sorts words into operands and options, using each option's entry to
 * learn how many values follow, and checks the operand count last. Commands then query the filled
 * CommandLine by option name. Answers to questions go to the console backend as they are read
 * instead, so has("--yes") stays false for them.
 */
#include "tools/vlmtool/command_line.h"

#include <cstring>

#include "platform/windowing/console_backend.h"

namespace {

const OptionHelp ANSWER_OPTIONS[] = {
    {"--yes", nullptr, "answer every question Yes: an existing file is replaced"},
    {"--no", nullptr, "answer every question No (the default answer is the one that changes nothing)"},
    {"--answer", "yes|no", "answer the next question only; may be given more than once"},
};

const OptionHelp* findOption(const CommandHelp& help, std::string_view name) {
  for (const OptionHelp& o : help.options)
    if (name == o.name) return &o;
  if (help.answers)
    for (const OptionHelp& o : ANSWER_OPTIONS)
      if (name == o.name) return &o;
  return nullptr;
}

// The number of words an option's value takes ("LEFT RIGHT" is two).
int valueCount(const OptionHelp& o) {
  if (!o.value) return 0;
  int n = 1;
  for (const char* c = o.value; *c; ++c)
    if (*c == ' ') ++n;
  return n;
}

// values() returns a reference, so its empty result has to outlive the call.
const std::vector<std::string> noValues;

}  // namespace

bool CommandLine::has(std::string_view name) const {
  for (const Given& g : given_)
    if (g.name == name) return true;
  return false;
}

const std::vector<std::string>& CommandLine::values(std::string_view name) const {
  // Repeated options are all kept in order; searching from the back lets the last one win.
  for (auto g = given_.rbegin(); g != given_.rend(); ++g)
    if (g->name == name) return g->values;
  return noValues;
}

// The pointer leads into this CommandLine and lasts no longer than it. A switch yields nullptr
// even when given, so ask has() for those.
const char* CommandLine::value(std::string_view name) const {
  const std::vector<std::string>& v = values(name);
  return v.empty() ? nullptr : v.front().c_str();
}

void printUsage(const CommandHelp& help, std::FILE* to) {
  const bool options = !help.options.empty() || help.answers;
  std::fprintf(to, "Usage: vlmtool %s%s%s%s\n", help.name, options ? " [OPTIONS]" : "", *help.operands ? " " : "",
               help.operands);
  std::fprintf(to, "Try 'vlmtool help %s' for more.\n", help.name);
}

void printHelp(const CommandHelp& help, std::FILE* to) {
  const bool options = !help.options.empty() || help.answers;
  std::fprintf(to, "Usage: vlmtool %s%s%s%s\n\n%s\n", help.name, options ? " [OPTIONS]" : "",
               *help.operands ? " " : "", help.operands, help.summary);
  if (options) std::fputs("\nOptions:\n", to);
  // The meaning in a column of its own, broken at blanks to fit a terminal's 80 columns.
  auto print = [to](const OptionHelp& o) {
    std::string head = o.name;
    if (o.value) head += std::string(" ") + o.value;
    if (head.size() > 20) {
      std::fprintf(to, "  %s\n", head.c_str());
      head.clear();
    }
    // 24 is the indent of 2, the name column of 20 and the gap of 2.
    constexpr std::size_t WIDTH = 80 - 24;
    std::string_view rest = o.meaning;
    do {
      std::size_t cut = rest.size();
      if (cut > WIDTH) {
        // A blank at index 56 itself counts, since the 56 characters before it just fill the
        // column.
        cut = rest.rfind(' ', WIDTH);
        if (cut == std::string_view::npos) cut = WIDTH;
      }
      std::fprintf(to, "  %-20s  %.*s\n", head.c_str(), static_cast<int>(cut), rest.data());
      head.clear();
      rest.remove_prefix(cut < rest.size() ? cut + 1 : cut);
    } while (!rest.empty());
  };
  for (const OptionHelp& o : help.options) print(o);
  if (help.answers)
    for (const OptionHelp& o : ANSWER_OPTIONS) print(o);
  std::fputs("  --help                this text\n", to);
  std::fputs("  --                    end of the options: what follows is a file name, even\n"
             "                        when it starts with -\n",
             to);
  std::fprintf(to, "\nExample:\n  %s\n", help.example);
}

int usageError(const CommandHelp& help, const std::string& what) {
  std::fprintf(stderr, "vlmtool: %s: %s\n", help.name, what.c_str());
  printUsage(help, stderr);
  return 2;
}

int readCommandLine(const CommandHelp& help, int argc, char** argv, CommandLine& line) {
  bool optionsEnd = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    // A lone - or an empty word is an operand. As optionsEnd is tested first, so is a second --.
    if (optionsEnd || word.size() < 2 || word[0] != '-') {
      line.operands_.emplace_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnd = true;
      continue;
    }
    // Takes effect when reached: a bad option before it has already returned 2, while the operand
    // count is not checked.
    if (word == "--help") {
      printHelp(help, stdout);
      return 0;
    }
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const OptionHelp* option = findOption(help, name);
    if (!option) return usageError(help, "unknown option '" + std::string(word) + "'");
    CommandLine::Given given{std::string(name), {}};
    const int count = valueCount(*option);
    if (equals != std::string_view::npos) {
      // The = form carries exactly one value: --punch=1 is refused as --punch takes two, while
      // --seconds= stores an empty string.
      if (count != 1) return usageError(help, std::string(name) + " takes " + (count ? "two values" : "no value"));
      given.values.emplace_back(word.substr(equals + 1));
    } else {
      // With argc 3 and the option at i = 1, one value fits (2 < 3) but two do not (3 >= 3). A
      // switch never fails here, so option->value is not null in the message.
      if (i + count >= argc) return usageError(help, std::string(name) + " needs " + option->value);
      // Values are taken as they stand, even with a leading -, and ++i keeps the outer loop from
      // reading them again.
      for (int v = 0; v < count; ++v) given.values.emplace_back(argv[++i]);
    }
    if (help.answers && (given.name == "--yes" || given.name == "--no" || given.name == "--answer")) {
      const std::string text = given.values.empty() ? given.name : "--answer=" + given.values.front();
      if (!takeConsoleOption(text)) return usageError(help, "--answer takes yes or no");
      continue;
    }
    line.given_.push_back(std::move(given));
  }
  const int n = static_cast<int>(line.operands_.size());
  if (n < help.minOperands) return usageError(help, n == 0 && *help.operands ? "missing " + std::string(help.operands)
                                                                             : "too few arguments");
  // Index maxOperands is the first surplus operand: with a maximum of 1, operands_[1] is named.
  if (help.maxOperands >= 0 && n > help.maxOperands)
    return usageError(help, "unexpected argument '" + line.operands_[static_cast<std::size_t>(help.maxOperands)] + "'");
  return -1;
}
