// Every message kind's class, expanded from the catalogue: the record (the
// header, then f + each field in catalogue order), the constructor taking the
// fields in that order, a getter per field, and the kind's definition with,
// for the scriptable kinds, its public fields and Deliver. The members are
// public: some senders fill a record field by field.
#pragma once
#include "messages/message.h"
#include "messages/message_catalogue.h"
#include "messages/message_definition.h"
#include "messages/message_fields.h"

#include <type_traits>

#define KL_MSG_TYPE(field) Verude::Field::KL_MESSAGE_FIELD_TYPE field
#define KL_MSG_MEMBER_NAME(field) KL_MESSAGE_CAT(f, KL_MESSAGE_FIELD_NAME field)
#define KL_MSG_PARAM(kind, field) , KL_MSG_TYPE(field)::Param KL_MESSAGE_FIELD_NAME field
#define KL_MSG_INIT(kind, field) , KL_MSG_MEMBER_NAME(field)(KL_MSG_TYPE(field)::Store(KL_MESSAGE_FIELD_NAME field))
#define KL_MSG_MEMBER(kind, field) KL_MSG_TYPE(field)::Slot KL_MSG_MEMBER_NAME(field);
#define KL_MSG_GETTER(kind, field)                                                                 \
    KL_MSG_TYPE(field)::Param KL_MESSAGE_CAT(Get, KL_MESSAGE_FIELD_NAME field)() const {           \
        return KL_MSG_TYPE(field)::Load(KL_MSG_MEMBER_NAME(field));                                \
    }
#define KL_MSG_LIST_TYPE(kind, field) , KL_MSG_TYPE(field)
#define KL_MSG_PUBLIC_FIELD(kind, field) Verude::MakePublicField<KL_MSG_TYPE(field)>(KL_MSG_MEMBER_TEXT(field)),
#define KL_MSG_MEMBER_TEXT(field) KL_MSG_MEMBER_TEXT_(KL_MESSAGE_FIELD_NAME field)
#define KL_MSG_MEMBER_TEXT_(name) KL_MSG_MEMBER_TEXT__(name)
#define KL_MSG_MEMBER_TEXT__(name) "f" #name

// Scriptable kinds: Deliver, the public fields (when there are any) and a
// definition that points to both.
#define KL_MSG_DEFINITION_Scripted(Name, ...)                                                      \
    static void Deliver(const Verude::StaticData* data, bool queued) { Verude::DeliverStatic<Name>(data, queued); } \
    __VA_OPT__(static constexpr Verude::PublicField PublicFields[] = {                             \
                   KL_MESSAGE_FIELDS_EACH(KL_MSG_PUBLIC_FIELD, Name, __VA_ARGS__)};)               \
    static constexpr Verude::MessageDefinition MessageDefinition{                                  \
        kKind, #Name, Verude::kMessageDeliverable, &Deliver, FieldTypes::kCount,                   \
        Verude::PublicFieldsOrNull(__VA_OPT__(PublicFields)), FieldTypes::kStatic.mSize};
// Unscripted kinds: kind and name only, so their messages can be named.
#define KL_MSG_DEFINITION_Unscripted(Name, ...)                                                    \
    static constexpr Verude::MessageDefinition MessageDefinition{kKind, #Name, 0, nullptr, 0, nullptr, 0};

#define KL_MSG_CLASS(Name, Scripting, ...)                                                         \
    class Name : public Verude::Message {                                                          \
    public:                                                                                        \
        static constexpr u32 kKind = stringhash32(#Name);                                          \
        typedef Verude::FieldList<KL_MESSAGE_DROP_FIRST(                                           \
            KL_MESSAGE_FIELDS_EACH(KL_MSG_LIST_TYPE, Name, __VA_ARGS__))> FieldTypes;              \
                                                                                                   \
        explicit Name(KL_MESSAGE_DROP_FIRST(KL_MESSAGE_FIELDS_EACH(KL_MSG_PARAM, Name, __VA_ARGS__))) \
            : Message(kKind, sizeof(Name)) KL_MESSAGE_FIELDS_EACH(KL_MSG_INIT, Name, __VA_ARGS__) {} \
        KL_MESSAGE_FIELDS_EACH(KL_MSG_GETTER, Name, __VA_ARGS__)                                   \
                                                                                                   \
        KL_MESSAGE_FIELDS_EACH(KL_MSG_MEMBER, Name, __VA_ARGS__)                                   \
                                                                                                   \
        KL_MESSAGE_CAT(KL_MSG_DEFINITION_, Scripting)(Name __VA_OPT__(, ) __VA_ARGS__)             \
    };                                                                                             \
    static_assert(std::is_trivially_copyable_v<Name>, #Name " is copied byte for byte");

KL_MESSAGE_CATALOGUE(KL_MSG_CLASS)

#undef KL_MSG_CLASS
#undef KL_MSG_DEFINITION_Unscripted
#undef KL_MSG_DEFINITION_Scripted
#undef KL_MSG_MEMBER_TEXT__
#undef KL_MSG_MEMBER_TEXT_
#undef KL_MSG_MEMBER_TEXT
#undef KL_MSG_PUBLIC_FIELD
#undef KL_MSG_LIST_TYPE
#undef KL_MSG_GETTER
#undef KL_MSG_MEMBER
#undef KL_MSG_INIT
#undef KL_MSG_PARAM
#undef KL_MSG_MEMBER_NAME
#undef KL_MSG_TYPE
