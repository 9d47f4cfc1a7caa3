#!/usr/bin/env python3
"""Puts the sources of one target into unity batches of at most N files.

Two sources never share a batch when one could change what the other means:
one declares a name at namespace scope (anonymous namespace, static, const,
or plain) that the other or its project headers mention; one or its headers
define a macro the other mentions without having it itself; one brings in Qt
(whose keyword macros are slots, signals, emit...) and the other uses those
words without Qt; or one has a namespace-scope `using namespace` the other
lacks. So an overload from
another source can never be picked silently; what the scan misses fails to
compile (a redefinition or an ambiguity).

usage: unity-groups.py <cache file> <targets file>
The targets file has one line per target: <target> <batch size> <source>...
Prints one line per source in a batch of two or more:
<target> <batch number> <1 if first in its batch, else 0> <source>.
"""
import hashlib
import os
import pickle
import re
import sys

KEYWORDS = set("""
alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class concept const
consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default delete
do double dynamic_cast else enum explicit export extern false float for friend goto if inline int
long mutable namespace new noexcept nullptr operator private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile wchar_t while final override
""".split())
SKIP_PARENS = {"alignas", "decltype", "__attribute__", "noexcept", "alignof", "sizeof", "requires"}

TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")


LEXEMES = re.compile(r"""//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<![\w])'(?:\\.|[^'\\\n])+'""",
                     re.S)


def strip(text):
    """Comments, strings and character literals removed; preprocessor lines split off."""
    def repl(m):
        t = m.group(0)
        if t.startswith("/"):
            return " " if t.startswith("/*") and "\n" not in t else "\n" * t.count("\n")
        return '""'
    text = LEXEMES.sub(repl, text)
    code, directives = [], []
    for line in text.replace("\\\n", " ").split("\n"):
        if line.lstrip().startswith("#"):
            directives.append(line.strip())
        else:
            code.append(line)
    return "\n".join(code), directives


def group_end(seq, k, open_, close):
    """The index after the group that opens at seq[k]."""
    depth = 0
    while k < len(seq):
        if seq[k] == open_:
            depth += 1
        elif seq[k] == close:
            depth -= 1
            if depth <= 0:
                return k + 1
        k += 1
    return len(seq)


def declared_names(tokens):
    """Names declared at namespace scope (bodies of functions and classes skipped)."""
    names, usings, aliases = set(), set(), {}
    i, n = 0, len(tokens)
    stmt = []

    def skip_group(k, open_, close):
        return group_end(tokens, k, open_, close)

    def finish(stmt):
        # A template's parameter list declares nothing at namespace scope.
        while len(stmt) > 1 and stmt[0] == "template" and stmt[1] == "<":
            stmt = stmt[group_end(stmt, 1, "<", ">"):]
        if not stmt:
            return
        if stmt[0] == "namespace" and len(stmt) > 3 and stmt[2] == "=":
            aliases[stmt[1]] = "".join(stmt[3:])
            return
        if stmt[0] == "using" and len(stmt) > 2 and stmt[1] == "namespace":
            usings.add("".join(stmt[2:]))
            return
        if stmt[0] == "using" and len(stmt) > 2 and stmt[2] == "=":
            names.add(stmt[1])
            return
        if stmt[0] in ("static_assert", "using"):
            return
        for k, t in enumerate(stmt):
            if t in ("struct", "class", "union", "enum") and k + 1 < len(stmt):
                j = k + 1
                if stmt[j] in ("class", "struct"):
                    j += 1
                if j < len(stmt) and re.match(r"[A-Za-z_]", stmt[j]) and stmt[j] not in KEYWORDS:
                    names.add(stmt[j])
                return
        if stmt[0] == "typedef":
            ids = [t for t in stmt if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS]
            if ids:
                names.add(ids[-1])
            return
        prev = None
        k = 0
        while k < len(stmt):
            t = stmt[k]
            if t in ("(", "=", "[", "{", ";", ":"):
                if t == "(" and prev in SKIP_PARENS:
                    k = group_end(stmt, k, "(", ")")
                    continue
                if t == ":" and (k + 1 < len(stmt) and stmt[k + 1] == ":"):
                    k += 1
                    continue
                break
            if t == "<":  # template arguments of the type
                k = group_end(stmt, k, "<", ">")
                continue
            prev = t
            k += 1
        # The first word of a statement before its parenthesis is a macro (TEST(...)).
        if prev and re.match(r"[A-Za-z_]\w*$", prev) and prev not in KEYWORDS and prev != stmt[0]:
            # A qualified name (X::f) defines a member, not a file-local name.
            idx = k - 1
            while idx >= 0 and stmt[idx] != prev:
                idx -= 1
            if idx <= 0 or stmt[idx - 1] not in ("::", ".", "->", "~"):
                names.add(prev)

    while i < n:
        t = tokens[i]
        if t == "[" and i + 1 < n and tokens[i + 1] == "[":
            i = skip_group(i, "[", "]")
            continue
        if t == "namespace":
            j = i + 1
            while j < n and tokens[j] not in ("{", ";", "="):
                j += 1
            if j < n and tokens[j] == "{":
                i = j + 1  # the namespace's members are at namespace scope too
                stmt = []
                continue
        if t == "extern" and i + 2 < n and tokens[i + 1] == '""' and tokens[i + 2] == "{":
            i += 3
            continue
        if t == "}":
            finish(stmt)
            stmt = []
            i += 1
            continue
        if t == ";":
            finish(stmt)
            stmt = []
            i += 1
            continue
        if t == "{":
            had_paren = "(" in stmt
            finish(stmt)
            i = skip_group(i, "{", "}")
            if had_paren or (stmt and stmt[0] in ("struct", "class", "union", "enum")):
                stmt = [] if had_paren else ["__after_body__"]
            else:
                stmt = ["__after_body__"]
            continue
        if t == "(" and stmt and stmt[-1] in ("TEST", "TEST_F", "TEST_P", "TYPED_TEST"):
            stmt = []
            i = skip_group(i, "(", ")")
            continue
        stmt.append(t)
        i += 1
    finish(stmt)
    names.discard("__after_body__")
    return names, usings, aliases


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE_DIRS = [os.path.join(ROOT, "src"), os.path.join(ROOT, "tests")]
# Qt's keyword macros: a source that uses one of these words without Qt must
# not follow a source that brought Qt in.
QT_KEYWORDS = {"slots", "signals", "emit", "foreach", "forever"}


def scan(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    code, directives = strip(raw)
    tokens = TOKEN.findall(code)
    names, usings, aliases = declared_names(tokens)
    macros, includes, qt = set(), [], False
    for d in directives:
        m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", d)
        if m:
            macros.add(m.group(1))
        m = re.match(r"#\s*undef\s+([A-Za-z_]\w*)", d)
        if m:
            macros.discard(m.group(1))
    for m in re.finditer(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', raw, re.M):
        for base in [os.path.dirname(path)] + INCLUDE_DIRS:
            cand = os.path.normpath(os.path.join(base, m.group(1)))
            if os.path.isfile(cand):
                includes.append(cand)
                break
    qt = re.search(r"^[ \t]*#[ \t]*include[ \t]*<Q", raw, re.M) is not None
    words = set(t for t in tokens if t[0].isalpha() or t[0] == "_")
    return {"names": names, "usings": usings, "aliases": aliases, "macros": macros, "words": words,
            "includes": includes, "qt": qt}


class Scanner:
    """Scans of sources and headers, kept between runs by file time and size."""

    def __init__(self, cache_file):
        self.cache_file = cache_file
        # A changed scan makes the old results worthless.
        with open(__file__, "rb") as f:
            self.version = hashlib.md5(f.read()).hexdigest()
        try:
            with open(cache_file, "rb") as f:
                version, self.cache = pickle.load(f)
            if version != self.version:
                self.cache = {}
        except (OSError, EOFError, ValueError, pickle.PickleError, AttributeError):
            self.cache = {}
        self.changed = False
        self.closures = {}

    def own(self, path):
        st = os.stat(path)
        key = (st.st_mtime_ns, st.st_size)
        hit = self.cache.get(path)
        if not hit or hit[0] != key:
            hit = (key, scan(path))
            self.cache[path] = hit
            self.changed = True
        return hit[1]

    def info(self, path):
        """A source with what its project headers bring: their words, macros and Qt."""
        if path in self.closures:
            return self.closures[path]
        own = self.own(path)
        words, macros, qt = set(), set(own["macros"]), own["qt"]
        seen, todo = {path}, list(own["includes"])
        while todo:
            h = todo.pop()
            if h in seen:
                continue
            seen.add(h)
            hi = self.own(h)
            words |= hi["words"]
            macros |= hi["macros"]
            qt = qt or hi["qt"]
            todo.extend(hi["includes"])
        # Names its headers declare too are the program's, not the file's own.
        info = dict(own, words=words | own["words"], hdr_words=words, all_macros=macros, qt=qt,
                    local=own["names"] - words, public=own["names"] & words)
        self.closures[path] = info
        return info

    def save(self):
        if self.changed:
            os.makedirs(os.path.dirname(self.cache_file), exist_ok=True)
            with open(self.cache_file + ".tmp", "wb") as f:
                pickle.dump((self.version, self.cache), f)
            os.replace(self.cache_file + ".tmp", self.cache_file)


def one_way(a, b):
    """Whether what a declares or defines can reach b."""
    # A file-local name of a that b or its headers so much as mention, or a
    # name a shares with its headers that b uses without having it from its own.
    if a["local"] & b["words"] or a["public"] & (b["words"] - b["hdr_words"]):
        return True
    # A namespace alias that b reads otherwise.
    if any(b["aliases"].get(k) != v for k, v in a["aliases"].items() if k in b["words"]):
        return True
    # A macro of a (or of its headers) that b mentions without defining it itself.
    if (a["macros"] | a["all_macros"]) & (b["words"] - b["all_macros"]):
        return True
    return a["qt"] and not b["qt"] and bool(b["words"] & QT_KEYWORDS)


def clash(a, b):
    # Two sources that declare one name at namespace scope would redefine it
    # (a file-local helper of each), whatever their headers mention.
    if a["names"] & b["names"]:
        return True
    return one_way(a, b) or one_way(b, a) or a["usings"] != b["usings"]


def main():
    cache_file, targets_file = sys.argv[1], sys.argv[2]
    scanner = Scanner(cache_file)
    info = scanner.info

    out = []
    with open(targets_file) as f:
        for line in f:
            fields = line.split()
            if len(fields) < 3:
                continue
            target, size, sources = fields[0], max(1, int(fields[1])), fields[2:]
            batches = []
            for s in sources:
                for b in batches:
                    if len(b) < size and not any(clash(info(s), info(o)) for o in b):
                        b.append(s)
                        break
                else:
                    batches.append([s])
            for k, b in enumerate(batches):
                if len(b) > 1:
                    for i, s in enumerate(b):
                        out.append(f"{target} {k} {int(i == 0)} {s}")
    scanner.save()
    print("\n".join(out))


if __name__ == "__main__":
    main()
