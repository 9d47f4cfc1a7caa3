/*
 * Reads a Turtle text with serd into a flat list of statements, then applies a chain of rules to
 * it, stopping at the first one broken. The serd callbacks share one Reading: base and prefix
 * lines update its environment, and each statement is expanded through that environment as it
 * arrives, so the rules compare full URIs. The rules look for the preset, then its plug-in, state
 * and ports, and last at the shape of the whole node graph.
 */
#include "platform/audiounit/LV2StateCheck.h"

#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <serd/serd.h>

#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr const char kRdfType[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// A node as lilv's store tells nodes apart: its kind and its expanded text.
struct Node {
  SerdType type = SERD_NOTHING;
  std::string text;
  bool operator<(const Node& o) const { return type != o.type ? type < o.type : text < o.text; }
  bool operator==(const Node& o) const { return type == o.type && text == o.text; }
  bool isResource() const { return type == SERD_URI || type == SERD_BLANK; }
};

struct Statement {
  Node subject, predicate, object;
};

struct Reading {
  SerdEnv* env = nullptr;
  std::vector<Statement> statements;
  bool tooMany = false;
  bool unknownPrefix = false;
};

// A prefixed name and a full URI both come out as SERD_URI with the whole text, so pset:Preset
// equals the same URI written out. Literals keep their bare text, without language or datatype.
// SERD_NOTHING marks a node that is absent or has an unknown prefix.
Node nodeOf(const SerdEnv* env, const SerdNode* n) {
  Node out;
  if (!n || !n->buf) return out;
  out.type = n->type == SERD_CURIE ? SERD_URI : n->type;
  if (n->type == SERD_URI || n->type == SERD_CURIE) {
    SerdNode expanded = serd_env_expand_node(env, n);
    if (expanded.buf) {
      out.text.assign(reinterpret_cast<const char*>(expanded.buf), expanded.n_bytes);
      serd_node_free(&expanded);
      return out;
    }
    // A prefix the text never declared: not a URI lilv can use.
    if (n->type == SERD_CURIE) out.type = SERD_NOTHING;
  }
  out.text.assign(reinterpret_cast<const char*>(n->buf), n->n_bytes);
  return out;
}

SerdStatus onBase(void* handle, const SerdNode* uri) {
  return serd_env_set_base_uri(static_cast<Reading*>(handle)->env, uri);
}

SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri) {
  return serd_env_set_prefix(static_cast<Reading*>(handle)->env, name, uri);
}

// The list may grow to kMaxStatements; the next statement sets tooMany instead of being stored.
// The flags tell admissible which rule was broken, which the returned status alone would not.
SerdStatus onStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* s, const SerdNode* p,
                       const SerdNode* o, const SerdNode*, const SerdNode*) {
  auto* r = static_cast<Reading*>(handle);
  if (r->statements.size() >= LV2StateCheck::kMaxStatements) {
    r->tooMany = true;
    return SERD_FAILURE;
  }
  Statement st{nodeOf(r->env, s), nodeOf(r->env, p), nodeOf(r->env, o)};
  if (st.subject.type == SERD_NOTHING || st.predicate.type == SERD_NOTHING || st.object.type == SERD_NOTHING) {
    r->unknownPrefix = true;
    return SERD_FAILURE;
  }
  r->statements.push_back(std::move(st));
  return SERD_SUCCESS;
}

// Without a sink serd prints its errors to stderr; the status of the read is enough here.
SerdStatus onError(void*, const SerdError*) { return SERD_SUCCESS; }

// The prefixes lilv declares before it reads a state.
void declareLilvPrefixes(SerdEnv* env) {
  const std::pair<const char*, const char*> prefixes[] = {{"atom", "http://lv2plug.in/ns/ext/atom#"},
                                                          {"lv2", LV2_CORE_PREFIX},
                                                          {"pset", LV2_PRESETS_PREFIX},
                                                          {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
                                                          {"rdfs", "http://www.w3.org/2000/01/rdf-schema#"},
                                                          {"state", LV2_STATE_PREFIX},
                                                          {"xsd", "http://www.w3.org/2001/XMLSchema#"}};
  for (const auto& [name, uri] : prefixes)
    serd_env_set_prefix_from_strings(env, reinterpret_cast<const uint8_t*>(name),
                                     reinterpret_cast<const uint8_t*>(uri));
}

bool refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// lilv and its atom reader follow the statements of a node down to its
// objects, lists included, whatever the kind of node: every node that has
// statements must be the object of at most one, with no ring and no path
// deeper than the limit, so reading them is linear in the text.
bool nodesFormAShallowTree(const std::vector<Statement>& statements) {
  std::map<Node, std::vector<Node>> children;
  for (const Statement& st : statements)
    if (st.subject.isResource()) {
      // The entry is made even when the object is a literal, so a node with only literal values
      // still counts as one that has statements.
      auto& kids = children[st.subject];
      if (st.object.isResource()) kids.push_back(st.object);
    }
  std::map<Node, size_t> uses;
  for (const Statement& st : statements)
    if (children.count(st.object) && ++uses[st.object] > 1) return false;
  std::set<Node> seen;
  for (const auto& [node, kids] : children) {
    // Nodes on a ring each have a use, so none of them starts a walk. With A pointing to B and B
    // to A, both are skipped, seen stays empty and the last loop refuses.
    if (uses.count(node)) continue;  // not a root
    // An explicit stack, so a deep text cannot exhaust the call stack. The root has depth 1: with
    // a limit of 32, a chain of 32 nodes passes and one of 33 is refused.
    std::vector<std::pair<const Node*, size_t>> stack{{&node, 1}};
    while (!stack.empty()) {
      auto [n, depth] = stack.back();
      stack.pop_back();
      if (depth > LV2StateCheck::kMaxNodeDepth || !seen.insert(*n).second) return false;
      auto it = children.find(*n);
      if (it != children.end())
        for (const Node& k : it->second) stack.emplace_back(&k, depth + 1);
    }
  }
  // What no root reached lies on a ring.
  for (const auto& entry : children)
    if (!seen.count(entry.first)) return false;
  return true;
}

}  // namespace

bool LV2StateCheck::admissible(const std::string& turtle, const std::string& pluginUri, std::string* why) {
  if (turtle.empty()) return refuse(why, "empty");
  if (turtle.size() > kMaxTextBytes) return refuse(why, "too large");
  // The reader takes a C string and stops at the first zero byte, so anything after one would go
  // unchecked.
  if (std::memchr(turtle.data(), '\0', turtle.size())) return refuse(why, "not text");

  Reading r;
  SerdNode base = SERD_NODE_NULL;
  r.env = serd_env_new(&base);
  declareLilvPrefixes(r.env);
  // The handle r lives on the stack, so the reader gets no function to free it.
  SerdReader* reader = serd_reader_new(SERD_TURTLE, &r, nullptr, onBase, onPrefix, onStatement, nullptr);
  serd_reader_set_error_sink(reader, onError, nullptr);
  const SerdStatus status = serd_reader_read_string(reader, reinterpret_cast<const uint8_t*>(turtle.c_str()));
  serd_reader_free(reader);
  serd_env_free(r.env);
  // The flags come before the status, so that a refusal names the limit or the prefix rather than
  // the syntax.
  if (r.tooMany) return refuse(why, "too many statements");
  if (r.unknownPrefix) return refuse(why, "a prefix never declared");
  if (status != SERD_SUCCESS) return refuse(why, "not Turtle");

  const Node type{SERD_URI, kRdfType}, preset{SERD_URI, LV2_PRESETS__Preset}, appliesTo{SERD_URI, LV2_CORE__appliesTo},
      port{SERD_URI, LV2_CORE__port}, symbol{SERD_URI, LV2_CORE__symbol}, value{SERD_URI, LV2_PRESETS__value},
      defaultValue{SERD_URI, LV2_CORE__default}, state{SERD_URI, LV2_STATE__state};

  std::vector<Node> subjects;
  // Statements are counted, not distinct subjects: the same subject typed twice as a preset gives
  // 2 and is refused.
  for (const Statement& st : r.statements)
    if (st.predicate == type && st.object == preset) subjects.push_back(st.subject);
  if (subjects.size() != 1 || !subjects[0].isResource()) return refuse(why, "not one preset");
  const Node& subject = subjects[0];

  size_t plugins = 0, states = 0;
  std::vector<Node> ports;
  for (const Statement& st : r.statements) {
    if (!(st.subject == subject)) continue;
    if (st.predicate == appliesTo) {
      if (st.object.type != SERD_URI || st.object.text != pluginUri) return refuse(why, "another plug-in");
      ++plugins;
    } else if (st.predicate == port) {
      if (!st.object.isResource()) return refuse(why, "a port that is not a node");
      ports.push_back(st.object);
    } else if (st.predicate == state) {
      if (!st.object.isResource()) return refuse(why, "a state that is not a node");
      ++states;
    }
  }
  if (plugins != 1) return refuse(why, "no plug-in");
  // The state is optional: a preset with ports alone passes.
  if (states > 1) return refuse(why, "more than one state");

  for (const Node& p : ports) {
    size_t symbols = 0, values = 0, defaults = 0;
    for (const Statement& st : r.statements) {
      if (!(st.subject == p)) continue;
      // A non-literal object adds 1000, so a single one already breaks the limits below: a literal
      // symbol beside a URI symbol gives 1001, not 1. A port with a symbol and neither value nor
      // default passes.
      const bool literal = st.object.type == SERD_LITERAL;
      if (st.predicate == symbol)
        symbols += literal ? 1 : 1000;
      else if (st.predicate == value)
        values += literal ? 1 : 1000;
      else if (st.predicate == defaultValue)
        defaults += literal ? 1 : 1000;
    }
    if (symbols != 1 || values > 1 || defaults > 1) return refuse(why, "a port without one symbol and value");
  }
  // This covers every statement of the text, not only those reached from the preset.
  if (!nodesFormAShallowTree(r.statements)) return refuse(why, "nodes that nest too deep or in a ring");
  return true;
}
