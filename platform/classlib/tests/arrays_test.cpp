// The class library's arrays: adding, inserting, removing, in-place changes,
// elements that refer into the array itself, failed growth, bad indexes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "handset/text.h"
#include "platform/classlib/pointer_array.h"
#include "platform/classlib/string_array.h"
#include "platform/classlib/value_array.h"
#include "platform/classlib/tests/test_support.h"

namespace {

using namespace classlib_test;

std::u16string Joined(const CWideStringArray &array)
{
    std::u16string joined;
    for (int i = 0; i < array.GetSize(); ++i) joined += (i ? u"," : u"") + std::u16string(array[i].GetString());
    return joined;
}

std::vector<DWORD> Values(const CValueArray &array)
{
    std::vector<DWORD> values;
    for (int i = 0; i < array.GetSize(); ++i) values.push_back(array[i]);
    return values;
}

TEST(Arrays, StringArrayEditing)
{
    CWideStringArray a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Add(u"b"), 0);
    EXPECT_EQ(a.Add(CWideString(u"d")), 1);
    a.InsertAt(0, u"a");
    a.InsertAt(2, u"c");
    a.InsertAt(4, u"e"); // at the end
    EXPECT_EQ(Joined(a), u"a,b,c,d,e");
    a.InsertAt(1, u"-", 3);
    EXPECT_EQ(Joined(a), u"a,-,-,-,b,c,d,e");
    a.RemoveAt(1, 3);
    // The first removal leaves a,b,c,d,e, so index 4 is now the last element.
    a.RemoveAt(4);
    EXPECT_EQ(Joined(a), u"a,b,c,d");
    a.SetAt(1, u"B");
    a.ElementAt(2) += u"!";
    EXPECT_EQ(Joined(a), u"a,B,c!,d");
    EXPECT_EQ(a.GetCount(), 4);
    a.RemoveAt(0, 4);
    EXPECT_TRUE(a.IsEmpty());
    a.Add(u"again");
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(Arrays, AddingAnElementOfTheArrayItselfWhileItGrows)
{
    CWideStringArray a;
    a.Add(u"first");
    // a[0] is passed as a reference into the block that growth frees, so Add must copy the text
    // before it reallocates. Capacity goes 8, 16, 32, 64, 128 on the way to 101 elements.
    for (int i = 0; i < 100; ++i) a.Add(a[0]);
    // The 151 elements needed exceed the capacity of 128, so this insertion also replaces the
    // block while its argument lies inside it.
    a.InsertAt(0, a[a.GetSize() - 1], 50);
    EXPECT_EQ(a.GetSize(), 151);
    for (int i = 0; i < a.GetSize(); ++i) ASSERT_EQ(a[i], u"first") << i;

    CValueArray v;
    v.Add(7);
    for (int i = 0; i < 100; ++i) v.Add(v[0]);
    EXPECT_EQ(v[100], 7u);
}

// The viewer's handler list: sorted in place by exchanging elements.
TEST(Arrays, StringArraySortsInPlace)
{
    CWideStringArray a;
    for (const WCHAR *name : {u"beta", u"Alpha", u"gamma", u"alpha2"}) a.Add(name);
    for (int i = 0; i < a.GetSize() - 1; ++i) {
        for (int j = i + 1; j < a.GetSize(); ++j) {
            // Exchanging when the earlier element is less or equal gives descending order,
            // ignoring case. "alpha2" therefore comes before "Alpha", the shorter of the two.
            if (_wcsicmp(a[i], a[j]) <= 0) std::swap(a.ElementAt(i), a.ElementAt(j));
        }
    }
    EXPECT_EQ(Joined(a), u"gamma,beta,alpha2,Alpha");
}

TEST(Arrays, ValueAndPointerArrays)
{
    CValueArray v;
    v.Add(10);
    v.Add(30);
    v.InsertAt(1, 20);
    // Two copies go in front of 10, 20, 30; the all-ones value also shows that elements keep their
    // full 32 bits.
    v.InsertAt(0, 0xFFFFFFFFu, 2);
    EXPECT_EQ(Values(v), (std::vector<DWORD>{0xFFFFFFFFu, 0xFFFFFFFFu, 10, 20, 30}));
    v.RemoveAt(0, 2);
    v.SetAt(2, 33);
    // Index 0 holds 10 again after the removal, and the sum is written back through the reference,
    // giving 11.
    v[0] += 1;
    EXPECT_EQ(Values(v), (std::vector<DWORD>{11, 20, 33}));
    v.RemoveAll();
    EXPECT_TRUE(v.IsEmpty());

    int x = 0, y = 0;
    CPointerArray p;
    p.Add(&x);
    p.Add(nullptr);
    p.InsertAt(1, &y);
    EXPECT_EQ(p.GetSize(), 3);
    EXPECT_EQ(p[0], &x);
    EXPECT_EQ(p[1], &y);
    EXPECT_EQ(p[2], nullptr);
    // What remains is &y and the null pointer, so the SetAt that follows replaces the null. A null
    // is an ordinary element and counts towards the size.
    p.RemoveAt(0);
    p.SetAt(1, &x);
    EXPECT_EQ(p.GetAt(0), &y);
    EXPECT_EQ(p.GetAt(1), &x);
}

TEST(Arrays, AFailedGrowthLeavesTheArrayAsItWas)
{
    CWideStringArray a;
    CValueArray v;
    // Eight elements exactly fill the smallest block, so the next insertion has to allocate. With
    // fewer, it would fit in the spare room and no failure could be raised.
    for (int i = 0; i < 8; ++i) {
        a.Add(u"x");
        v.Add(static_cast<DWORD>(i));
    }
    EXPECT_TRUE(RaisesOutOfMemory([&] { a.Add(u"y"); }));
    EXPECT_TRUE(RaisesOutOfMemory([&] { v.InsertAt(0, 99); }));
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_EQ(Joined(a), u"x,x,x,x,x,x,x,x");
    EXPECT_EQ(Values(v), (std::vector<DWORD>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(ArraysDeathTest, AnIndexOutsideEndsTheProgram)
{
    // EXPECT_DEATH matches its pattern against stderr, which is why IndexFault prints there as
    // well as to the log. Index 1 equals the size here, the first value outside for GetAt.
    EXPECT_DEATH(
        {
            CWideStringArray a;
            a.Add(u"x");
            a.GetAt(1);
        },
        "CWideStringArray::GetAt: index 1");
    EXPECT_DEATH(
        {
            CValueArray v;
            v.RemoveAt(0);
        },
        "CValueArray::RemoveAt");
    // Inserting accepts an index equal to the size, which is 0 here, so 1 is the first one
    // refused.
    EXPECT_DEATH(
        {
            CPointerArray p;
            p.InsertAt(1, nullptr);
        },
        "CPointerArray::InsertAt");
    // In a text of two characters the valid positions are 0 and 1, so position 2, just past the
    // last character, cannot be set.
    EXPECT_DEATH(CWideString(u"ab").SetAt(2, u'x'), "CWideString::SetAt");
}

} // namespace
