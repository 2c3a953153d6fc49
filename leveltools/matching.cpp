// The fewest-cost matching of targets to crates (the Hungarian method): see matching.h.
#include "matching.h"

#include <algorithm>

namespace solver {

void matchingResize(Matching *m, int32_t targets, int32_t crates) {
    m->rows = targets;
    m->columns = crates;
    // Row 0 and column 0 are spare: column 0 stands for the row being placed, and a 0 in match
    // marks a free column.
    m->cost.assign((size_t)(targets + 1) * (crates + 1), 0);
    m->u.assign(targets + 1, 0);
    m->v.assign(crates + 1, 0);
    m->match.assign(crates + 1, 0);
    m->way.assign(crates + 1, 0);
    m->least.assign(crates + 1, 0);
    m->used.assign(crates + 1, 0);
}

int32_t &matchingCost(Matching *m, int32_t target, int32_t crate) {
    return m->cost[(size_t)(target + 1) * (m->columns + 1) + crate + 1];
}

// Places one row at a time, moving earlier rows where needed. There must be at least as many
// columns as rows, because the inner search ends only at a free column.
int32_t matchingSolve(Matching *m) {
    const int32_t infinity = 0x3fffffff;
    std::fill(m->u.begin(), m->u.end(), 0);
    std::fill(m->v.begin(), m->v.end(), 0);
    std::fill(m->match.begin(), m->match.end(), 0);
    for (int32_t row = 1; row <= m->rows; ++row) {
        m->match[0] = row;
        int32_t column0 = 0;
        std::fill(m->least.begin(), m->least.end(), infinity);
        std::fill(m->used.begin(), m->used.end(), 0);
        do {
            m->used[column0] = 1;
            int32_t row0 = m->match[column0];
            int32_t delta = infinity;
            int32_t column1 = 0;
            const int32_t *costs = &m->cost[(size_t)row0 * (m->columns + 1)];
            for (int32_t column = 1; column <= m->columns; ++column) {
                if (m->used[column]) {
                    continue;
                }
                int32_t reduced = costs[column] - m->u[row0] - m->v[column];
                if (reduced < m->least[column]) {
                    m->least[column] = reduced;
                    m->way[column] = column0;
                }
                if (m->least[column] < delta) {
                    delta = m->least[column];
                    column1 = column;
                }
            }
            // Changing u and v by the same delta keeps matched pairs at reduced cost 0, while the
            // nearest unused column comes down to 0.
            for (int32_t column = 0; column <= m->columns; ++column) {
                if (m->used[column]) {
                    m->u[m->match[column]] += delta;
                    m->v[column] -= delta;
                } else {
                    m->least[column] -= delta;
                }
            }
            column0 = column1;
        } while (m->match[column0] != 0);
        // Follows way back to column 0, shifting each row on the path by one column, so the new
        // row fits in and no earlier row is dropped.
        do {
            int32_t column1 = m->way[column0];
            m->match[column0] = m->match[column1];
            column0 = column1;
        } while (column0 != 0);
    }
    // Column 0 is used in every round, so v[0] has fallen by each delta: one row with costs 3 and
    // 5 gives delta 3, v[0] = -3 and the result 3.
    return -m->v[0];
}

} // namespace solver
