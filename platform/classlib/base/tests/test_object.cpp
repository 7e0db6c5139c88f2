/*
 * Checks the class registry and the basic life cycle of objects on a small family of classes. The
 * registry tests register first and then look up by name, since lookups, creation by name and
 * ancestry questions all read what registration stored. The last test covers copying and freeing
 * through base pointers, including a class that cannot be copied.
 */
#include "platform/classlib/base/TObject.h"

#include "platform/classlib/base/Failure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TAnimal : public TObject {
  CL_DECLARE_CLASS(TAnimal, TObject)

 public:
  int32_t fLegs = 4;
};

class TDog : public TAnimal {
  CL_DECLARE_CLASS(TDog, TAnimal)

 public:
  int32_t fBarks = 0;
};

// With no default constructor and its copy deleted, this class needs a factory to be made by name,
// and Clone has to fail on it.
class TCat : public TAnimal {
  CL_DECLARE_CLASS(TCat, TAnimal)

 public:
  explicit TCat(int32_t lives) : fLives(lives) {}
  TCat(const TCat&) = delete;
  int32_t fLives;
};

TObject* MakeNineLives() { return new TCat(9); }

TEST(Registry, MakesByNameAndWalksParents) {
  RegisterClass<TDog>();  // registers TAnimal and TObject on the way
  RegisterClass<TCat>(&MakeNineLives);

  const ClassInfo* dog = FindClassInfo("TDog");
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(dog->instanceSize, int32_t(sizeof(TDog)));
  EXPECT_EQ(dog->parentName, "TAnimal");
  ASSERT_NE(FindClassInfo("TAnimal"), nullptr);
  EXPECT_EQ(FindClassInfo("TAnimal")->parentName, "TObject");
  EXPECT_EQ(FindClassInfo("TObject")->parentName, "");

  std::unique_ptr<TObject> made(NewObjectByClassName("TDog"));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetClassName(), "TDog");
  EXPECT_TRUE(made->IsMemberClass("TDog"));
  EXPECT_TRUE(made->IsMemberClass("TAnimal"));
  EXPECT_TRUE(made->IsMemberClass("TObject"));
  EXPECT_FALSE(made->IsMemberClass("TCat"));
  EXPECT_EQ(made->GetClassInfo(), dog);

  std::unique_ptr<TObject> cat(NewObjectByClassName("TCat"));
  ASSERT_NE(cat, nullptr);
  // The value 9 can come only from MakeNineLives, so it proves that the registered factory ran.
  EXPECT_EQ(static_cast<TCat*>(cat.get())->fLives, 9);

  EXPECT_EQ(NewObjectByClassName("TUnicorn"), nullptr);
  EXPECT_TRUE(IsClassMemberOf("TCat", "TObject"));
  EXPECT_FALSE(IsClassMemberOf("TCat", "TDog"));
  EXPECT_FALSE(IsClassMemberOf("TUnicorn", "TObject"));

  // A class registered without a factory cannot be made by name.
  RegisterClass(ClassInfo{"TAbstractThing", 16, nullptr, "TObject"});
  EXPECT_EQ(NewObjectByClassName("TAbstractThing"), nullptr);
  EXPECT_TRUE(IsClassMemberOf("TAbstractThing", "TObject"));
}

TEST(Registry, ParentCycleDoesNotLoop) {
  // The parent is named before it is registered. The walk goes TLoopA, TLoopB, TLoopA and never
  // meets TObject, so it has to end by itself and answer false.
  RegisterClass(ClassInfo{"TLoopA", 8, nullptr, "TLoopB"});
  RegisterClass(ClassInfo{"TLoopB", 8, nullptr, "TLoopA"});
  EXPECT_FALSE(IsClassMemberOf("TLoopA", "TObject"));
}

TEST(TObjectTest, CloneCopiesAndFreeDeletes) {
  auto* dog = new TDog;
  dog->fBarks = 3;
  TObject* copy = dog->Clone();
  ASSERT_STREQ(copy->GetClassName(), "TDog");
  EXPECT_EQ(static_cast<TDog*>(copy)->fBarks, 3);
  EXPECT_NE(copy, dog);
  dog->Free();
  // FreeIfObject answers null, so a caller can clear its pointer in the same statement; a null
  // argument is accepted.
  EXPECT_EQ(FreeIfObject(copy), nullptr);
  EXPECT_EQ(FreeIfObject(nullptr), nullptr);

  TCat cat(7);
  try {
    cat.Clone();
    ADD_FAILURE() << "a class without a copy cannot be cloned";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), kAssertionFailed);
  }
}

}  // namespace
