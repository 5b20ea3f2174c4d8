// The tree cache of the benchmark rows.
#include "bench/TreeCache.hpp"

#include <map>
#include <tuple>

namespace Bench {

namespace {

Exp treeWith(Shape shape, Int nodes, History history) {
  switch (history) {
    case History::Fresh: break;
    case History::Recycled: {
      // The tree built next is made right after this one's memory has been given back.
      const Exp dropped = makeTree(shape, nodes);
      break;
    }
  }
  return makeTree(shape, nodes);
}

}  // namespace

const Exp& cachedTree(Shape shape, Int nodes, History history, Copy copy) {
  static std::map<std::tuple<Shape, Int, History, Copy>, Exp> trees;
  const auto key = std::make_tuple(shape, nodes, history, copy);
  auto at = trees.find(key);
  if (at == trees.end()) at = trees.emplace(key, treeWith(shape, nodes, history)).first;
  return at->second;
}

const PlainNode& cachedPlainTree(Shape shape, Int nodes, Copy copy) {
  static std::map<std::tuple<Shape, Int, Copy>, PlainTree> trees;
  const auto key = std::make_tuple(shape, nodes, copy);
  auto at = trees.find(key);
  if (at == trees.end()) at = trees.emplace(key, makePlainTree(shape, nodes)).first;
  return at->second.root();
}

}  // namespace Bench
