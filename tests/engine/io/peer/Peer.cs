// The .NET side of the save-file interop tests: writes and reads files with the real
// BinaryFormatter so our reader and writer are checked against it, not against themselves.
//
// The tests compile this file twice: once as Assembly-CSharp.exe, whose assembly name is the
// library name our writer puts in save files, so BinaryFormatter resolves our records with
// its ordinary assembly lookup and no SerializationBinder hides a wrong library name; and
// once under another name, to check that we read files of any library name and that our
// writer honours a library name it is given.
//
// Usage:
//   write <file> <activity> <unlock> <coins> <flag>   a GameData with these values
//   write-null-player <file>                           a GameData whose m_PlayerData is null
//   read <file>                                        prints the GameData in the form below
//   sample <file> typed|untyped                        a graph using every record kind
//   check-sample <file>                                reads a sample back, prints "sample ok"
// Exit code 0 on success; errors go to stderr with exit code 1.

using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class GameData
{
    public int Activity;
    public int UnlockActivity;
    public PlayerData m_PlayerData;
    public bool TaskGenerateFirstTime;

    public GameData()
    {
        Activity = 0;
        m_PlayerData = new PlayerData(0);
    }
}

[Serializable]
public class PlayerData
{
    public int PlayerCoins;

    public PlayerData(int Coins)
    {
        PlayerCoins = Coins;
    }
}

public enum Tint { Red, Green, Blue }

[Serializable]
public struct Point
{
    public int X;
    public int Y;
    public string Label;
}

[Serializable]
public class Node
{
    public string Name;
    public Node Next;

    public Node(string name)
    {
        Name = name;
    }
}

// One member of each kind the format distinguishes; the field order is part of the test.
[Serializable]
public class Sample
{
    public bool B;
    public byte U8;
    public sbyte I8;
    public char C;
    public char WideC;
    public short I16;
    public int I32;
    public long I64;
    public ushort U16;
    public uint U32;
    public ulong U64;
    public float F32;
    public double F64;
    public decimal Dec;
    public DateTime When;
    public TimeSpan Span;
    public string Text;
    public string Same;
    public string NoText;
    public string Long;
    public object Boxed;
    public object BoxedDouble;
    public object BoxedString;
    public object Nothing;
    public Point Where;
    public PlayerData First;
    public PlayerData Second;
    public PlayerData Shared;
    public PlayerData Missing;
    public PlayerData AlsoMissing;
    public Node Ring;
    public int[] Ints;
    public byte[] Bytes;
    public char[] Chars;
    public double[] Doubles;
    public string[] Strings;
    public string[] FewNulls;
    public object[] Objects;
    public PlayerData[] Players;
    public int[,] Grid;
    public int[][] Jagged;
    public Point[] Points;
    public Tint Colour;
    public List<int> Numbers;
    public List<PlayerData> Team;

    public static Sample Make()
    {
        var s = new Sample();
        s.B = true;
        s.U8 = 200;
        s.I8 = -5;
        s.C = 'A';
        s.WideC = '\u20AC';
        s.I16 = -1234;
        s.I32 = -123456;
        s.I64 = long.MinValue;
        s.U16 = 65000;
        s.U32 = 4000000000;
        s.U64 = ulong.MaxValue;
        s.F32 = 1.5f;
        s.F64 = -2.25;
        s.Dec = 12.345m;
        s.When = new DateTime(2020, 1, 2, 3, 4, 5, DateTimeKind.Utc);
        s.Span = TimeSpan.FromSeconds(90);
        s.Text = "h\u00e9llo w\u00f6rld";
        s.Same = s.Text;
        s.NoText = null;
        s.Long = new string('x', 300);
        s.Boxed = 42;
        s.BoxedDouble = 3.5;
        s.BoxedString = "boxed";
        s.Nothing = null;
        s.Where = new Point { X = 1, Y = 2, Label = "p" };
        s.First = new PlayerData(7);
        s.Second = new PlayerData(8);
        s.Shared = s.First;
        s.Missing = null;
        s.AlsoMissing = null;
        var a = new Node("a");
        var b = new Node("b");
        a.Next = b;
        b.Next = a;
        s.Ring = a;
        s.Ints = new int[] { 1, 2, 3 };
        s.Bytes = new byte[] { 0, 255 };
        s.Chars = new char[] { 'o', '\u00e9', '\u20AC' };
        s.Doubles = new double[] { 0.5, -1e300 };
        s.Strings = new string[] { "a", null, s.Text, "a" };
        s.FewNulls = new string[] { null, null, null, "end" };
        s.Objects = new object[] { 1, "two", null, new PlayerData(3), s.First, 2.5f };
        s.Players = new PlayerData[300];
        s.Players[0] = s.First;
        s.Players[299] = new PlayerData(9);
        s.Grid = new int[,] { { 1, 2, 3 }, { 4, 5, 6 } };
        s.Jagged = new int[][] { new int[] { 1 }, null, new int[] { 2, 3 } };
        s.Points = new Point[] { new Point { X = 3, Y = 4, Label = "q" }, new Point { X = 5, Y = 6 } };
        s.Colour = Tint.Blue;
        s.Numbers = new List<int> { 10, 20 };
        s.Team = new List<PlayerData> { s.Second, new PlayerData(11) };
        return s;
    }
}

public static class Peer
{
    static int Main(string[] args)
    {
        try
        {
            return Run(args);
        }
        catch (Exception e)
        {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }

    static int Run(string[] args)
    {
        if (args.Length == 6 && args[0] == "write")
        {
            var data = new GameData();
            data.Activity = int.Parse(args[2], CultureInfo.InvariantCulture);
            data.UnlockActivity = int.Parse(args[3], CultureInfo.InvariantCulture);
            data.m_PlayerData = new PlayerData(int.Parse(args[4], CultureInfo.InvariantCulture));
            data.TaskGenerateFirstTime = bool.Parse(args[5]);
            Save(args[1], data, FormatterTypeStyle.TypesAlways);
            return 0;
        }
        if (args.Length == 2 && args[0] == "write-null-player")
        {
            var data = new GameData();
            data.m_PlayerData = null;
            Save(args[1], data, FormatterTypeStyle.TypesAlways);
            return 0;
        }
        if (args.Length == 2 && args[0] == "read")
        {
            var data = (GameData)Load(args[1]);
            string coins = data.m_PlayerData == null ? "null"
                : data.m_PlayerData.PlayerCoins.ToString(CultureInfo.InvariantCulture);
            Console.WriteLine("Activity=" + data.Activity.ToString(CultureInfo.InvariantCulture)
                + " UnlockActivity=" + data.UnlockActivity.ToString(CultureInfo.InvariantCulture)
                + " PlayerCoins=" + coins
                + " TaskGenerateFirstTime=" + (data.TaskGenerateFirstTime ? "true" : "false"));
            return 0;
        }
        if (args.Length == 3 && args[0] == "sample")
        {
            var style = args[2] == "untyped" ? FormatterTypeStyle.TypesWhenNeeded : FormatterTypeStyle.TypesAlways;
            Save(args[1], Sample.Make(), style);
            return 0;
        }
        if (args.Length == 2 && args[0] == "check-sample")
        {
            string problem = Compare((Sample)Load(args[1]), Sample.Make());
            if (problem != null)
            {
                Console.Error.WriteLine("sample differs: " + problem);
                return 1;
            }
            Console.WriteLine("sample ok");
            return 0;
        }
        Console.Error.WriteLine("usage: write <file> <activity> <unlock> <coins> <flag> | write-null-player <file> | read <file> | sample <file> typed|untyped | check-sample <file>");
        return 1;
    }

    static void Save(string path, object graph, FormatterTypeStyle style)
    {
        var formatter = new BinaryFormatter();
        formatter.TypeFormat = style;
        using (var stream = File.Create(path))
            formatter.Serialize(stream, graph);
    }

    static object Load(string path)
    {
        using (var stream = File.OpenRead(path))
            return new BinaryFormatter().Deserialize(stream);
    }

    static string Compare(Sample got, Sample want)
    {
        var diffs = new List<string>();
        Action<string, object, object> eq = (name, g, w) =>
        {
            if (!Equals(g, w)) diffs.Add(name + ": got " + Show(g) + ", want " + Show(w));
        };
        eq("B", got.B, want.B);
        eq("U8", got.U8, want.U8);
        eq("I8", got.I8, want.I8);
        eq("C", got.C, want.C);
        eq("WideC", got.WideC, want.WideC);
        eq("I16", got.I16, want.I16);
        eq("I32", got.I32, want.I32);
        eq("I64", got.I64, want.I64);
        eq("U16", got.U16, want.U16);
        eq("U32", got.U32, want.U32);
        eq("U64", got.U64, want.U64);
        eq("F32", got.F32, want.F32);
        eq("F64", got.F64, want.F64);
        eq("Dec", got.Dec, want.Dec);
        eq("When", got.When, want.When);
        eq("When.Kind", got.When.Kind, want.When.Kind);
        eq("Span", got.Span, want.Span);
        eq("Text", got.Text, want.Text);
        eq("Same", got.Same, want.Same);
        eq("Same is Text", ReferenceEquals(got.Same, got.Text), true);
        eq("NoText", got.NoText, want.NoText);
        eq("Long", got.Long, want.Long);
        eq("Boxed", got.Boxed, want.Boxed);
        eq("BoxedDouble", got.BoxedDouble, want.BoxedDouble);
        eq("BoxedString", got.BoxedString, want.BoxedString);
        eq("Nothing", got.Nothing, want.Nothing);
        eq("Where.X", got.Where.X, want.Where.X);
        eq("Where.Y", got.Where.Y, want.Where.Y);
        eq("Where.Label", got.Where.Label, want.Where.Label);
        eq("First", Coins(got.First), Coins(want.First));
        eq("Second", Coins(got.Second), Coins(want.Second));
        eq("Shared is First", ReferenceEquals(got.Shared, got.First), true);
        eq("Missing", got.Missing, null);
        eq("AlsoMissing", got.AlsoMissing, null);
        eq("Ring.Name", got.Ring.Name, "a");
        eq("Ring.Next.Name", got.Ring.Next.Name, "b");
        eq("Ring closes", ReferenceEquals(got.Ring.Next.Next, got.Ring), true);
        eq("Ints", Join(got.Ints), Join(want.Ints));
        eq("Bytes", Join(got.Bytes), Join(want.Bytes));
        eq("Chars", Join(got.Chars), Join(want.Chars));
        eq("Doubles", Join(got.Doubles), Join(want.Doubles));
        eq("Strings", Join(got.Strings), Join(want.Strings));
        eq("FewNulls", Join(got.FewNulls), Join(want.FewNulls));
        eq("Objects.Length", got.Objects.Length, want.Objects.Length);
        eq("Objects[0]", got.Objects[0], want.Objects[0]);
        eq("Objects[1]", got.Objects[1], want.Objects[1]);
        eq("Objects[2]", got.Objects[2], null);
        eq("Objects[3]", Coins((PlayerData)got.Objects[3]), 3);
        eq("Objects[4] is First", ReferenceEquals(got.Objects[4], got.First), true);
        eq("Objects[5]", got.Objects[5], want.Objects[5]);
        eq("Players.Length", got.Players.Length, 300);
        eq("Players[0] is First", ReferenceEquals(got.Players[0], got.First), true);
        int nulls = 0;
        for (int i = 1; i < 299; ++i) if (got.Players[i] == null) ++nulls;
        eq("Players nulls", nulls, 298);
        eq("Players[299]", Coins(got.Players[299]), 9);
        eq("Grid", got.Grid.GetLength(0) + "x" + got.Grid.GetLength(1) + ":" + Join(Flatten(got.Grid)), "2x3:1,2,3,4,5,6");
        eq("Jagged.Length", got.Jagged.Length, 3);
        eq("Jagged[0]", Join(got.Jagged[0]), "1");
        eq("Jagged[1]", got.Jagged[1], null);
        eq("Jagged[2]", Join(got.Jagged[2]), "2,3");
        eq("Points.Length", got.Points.Length, 2);
        eq("Points[0]", got.Points[0].X + "," + got.Points[0].Y + "," + got.Points[0].Label, "3,4,q");
        eq("Points[1]", got.Points[1].X + "," + got.Points[1].Y + "," + Show(got.Points[1].Label), "5,6,null");
        eq("Colour", got.Colour, want.Colour);
        eq("Numbers", Join(got.Numbers.ToArray()), "10,20");
        eq("Team.Count", got.Team.Count, 2);
        eq("Team[0] is Second", ReferenceEquals(got.Team[0], got.Second), true);
        eq("Team[1]", Coins(got.Team[1]), 11);
        return diffs.Count == 0 ? null : string.Join("; ", diffs.ToArray());
    }

    static object Coins(PlayerData p)
    {
        return p == null ? (object)null : p.PlayerCoins;
    }

    static int[] Flatten(int[,] grid)
    {
        var flat = new List<int>();
        foreach (int v in grid) flat.Add(v);
        return flat.ToArray();
    }

    static string Join<T>(T[] items)
    {
        if (items == null) return "null";
        var parts = new List<string>();
        foreach (var item in items) parts.Add(Show(item));
        return string.Join(",", parts.ToArray());
    }

    static string Show(object value)
    {
        if (value == null) return "null";
        var f = value as IFormattable;
        return f != null ? f.ToString(null, CultureInfo.InvariantCulture) : value.ToString();
    }
}
