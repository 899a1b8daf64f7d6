/*
 * Splits a command into words with shell-like quoting, then fills in the placeholders. The order
 * matters: expand_command() works on finished words, so blanks and quotes in a path or an argument
 * are never read as syntax.
 */
#include "host/session/chain_command.h"

namespace vpc {

Result<std::vector<std::string>> split_command(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      // A string that was moved from has no certain content, so it is emptied for the next word.
      word.clear();
      in_word = false;
      continue;
    }
    // Set before quotes are looked at, so that '' gives an empty word and not none.
    in_word = true;
    if (c == '\'') {
      const auto close = command.find('\'', i + 1);
      if (close == std::string::npos) return Failure{"a ' is not closed"};
      word += command.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= command.size()) return Failure{"a \" is not closed"};
        if (command[i] == '"') break;
        if (command[i] == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\')) ++i;
        word += command[i];
      }
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  if (words.empty()) return Failure{"no command"};
  return words;
}

std::vector<std::string> expand_command(const std::vector<std::string>& words, const std::string& program,
                                        const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& w : words) {
    // Only a whole word is replaced: "--in={dir}" stays as written. {args} without arguments adds
    // no word.
    if (w == "{program}") {
      out.push_back(program);
    } else if (w == "{dir}") {
      out.push_back(dir);
    } else if (w == "{args}") {
      out.insert(out.end(), args.begin(), args.end());
    } else {
      out.push_back(w);
    }
  }
  return out;
}

}  // namespace vpc
