#pragma once

#include <string>
#include <utility>
#include <vector>

using Pairs = std::vector<std::pair<std::string, std::string>>;

/// Replaces the pronunciation list in memory with `pairs`.
void SetList(const Pairs& pairs);
/// The pronunciation list in memory, as UTF-8.
Pairs GetList();
/// `count` distinct pairs whose words start with `prefix`.
Pairs NumberedPairs(const std::string& prefix, int count);
