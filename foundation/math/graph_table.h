// Piecewise-linear graphs over (x, y) points and uniformly sampled tables:
// the small curve lookups of physics, chassis, AI and sound. Neither owns its data.
#pragma once
#include "foundation/math/bvector.h"

template <class T>
class tGraph {
public:
    // out = a t + b (1 - t): blends two graphs' values.
    static void Blend(T* out, T* a, T* b, float t) { *out = *a * t + *b * (1.0f - t); }
};

class Graph : public tGraph<float> {
public:
    Graph(bVector2* points, int count) : mPoints(points), mNumPoints(count) {}

    // Clamped at both ends; a segment narrower than 1.0e-6 gives the mean of its
    // two values. One point gives its y; no points give 0.
    float GetValue(float x) const;

    const bVector2* GetPoints() const { return mPoints; }
    int GetNumPoints() const { return mNumPoints; }

private:
    bVector2* mPoints; // x ascending; not owned
    int mNumPoints;
};

class TableBase {
public:
    TableBase(int count, float minArg, float maxArg)
        : mNumEntries(count), mMinArg(minArg), mMaxArg(maxArg),
          mIndexMultiplier(static_cast<float>(count - 1) / (maxArg - minArg)) {}

    int GetNumEntries() const { return mNumEntries; }
    float GetMinArg() const { return mMinArg; }
    float GetMaxArg() const { return mMaxArg; }

protected:
    int mNumEntries;
    float mMinArg;          // x of the first value
    float mMaxArg;          // x of the last value
    float mIndexMultiplier; // (count - 1) / (last x - first x), fixed when the table is made
};

template <class T>
class tTable : public TableBase {
public:
    tTable(T* values, int count, float minArg, float maxArg) : TableBase(count, minArg, maxArg), mTable(values) {}

    // out = a t + b (1 - t): blends two tables' values.
    static void Blend(T* out, T* a, T* b, float t) { *out = *a * t + *b * (1.0f - t); }

protected:
    T* mTable; // not owned
};

class Table : public tTable<float> {
public:
    Table(float* values, int count, float minArg, float maxArg) : tTable<float>(values, count, minArg, maxArg) {}

    // Clamped to the first and last value, linear between. A table without
    // entries, or whose two ends are the same x, gives 0.
    float GetValue(float x) const;
};
