{ A host as a Lazarus program is one: a form with a button whose click
  loads Velmora.dll, calls ShowDlg and frees the library again. It keeps
  the floating-point state the Free Pascal runtime sets up (x87 control
  word $1332, MXCSR $1900: invalid operation, division by zero and
  overflow unmasked) and checks after every call that it still has it and
  that 1.0/0.0 still raises EZeroDivide.

  The test drives it from outside with real clicks and keys. It writes what
  it sees, line by line, to the log named as its first argument:
    button X Y        the button's centre on the screen, once shown
    call N            call N begins
    returned N R      call N returned R (0 or -1)
    clipboard N TEXT  the clipboard's text after call N, tabs as \t, lines as |
    FAIL ...          a check that failed
    done FAILURES     the host closes, exit code FAILURES
  After the number of calls named as its second argument (default 2) it
  closes itself. }
program lclhost;

{$mode objfpc}{$H+}
{$apptype gui}

uses
  Interfaces, Classes, SysUtils, Math, Windows, Forms, Controls, StdCtrls, ExtCtrls, Clipbrd;

type
  TShowDlg = function: LongBool; stdcall;

  THostForm = class(TForm)
  private
    FButton: TButton;
    FWatch: TTimer;
    FLog: TextFile;
    FCalls: Integer;
    FWanted: Integer;
    FInCall: Boolean;
    FFailures: Integer;
    FControlWord: Word;
    FMxcsr: DWord;
    FSeenDisabled: Boolean;
    procedure Say(const Line: string);
    procedure Check(Ok: Boolean; const What: string);
    procedure CheckFloatingPoint(const When: string);
    procedure ButtonClick(Sender: TObject);
    procedure WatchTick(Sender: TObject);
    procedure FormShown(Sender: TObject);
    procedure FormClosed(Sender: TObject; var CloseAction: TCloseAction);
  public
    constructor Create(AOwner: TComponent); override;
    property Failures: Integer read FFailures;
  end;

var
  Zero: Double = 0.0;
  One: Double = 1.0;
  Quotient: Double;

constructor THostForm.Create(AOwner: TComponent);
begin
  inherited CreateNew(AOwner);
  FControlWord := Get8087CW;
  FMxcsr := GetMXCSR;
  AssignFile(FLog, ParamStr(1));
  Rewrite(FLog);
  FWanted := StrToIntDef(ParamStr(2), 2);
  Caption := 'Velmora LCL host';
  SetBounds(8, 8, 240, 100);
  FButton := TButton.Create(Self);
  FButton.Parent := Self;
  FButton.Caption := 'ShowDlg';
  FButton.SetBounds(30, 25, 180, 40);
  FButton.OnClick := @ButtonClick;
  { Runs inside the window's modal loop (same thread, same message queue). }
  FWatch := TTimer.Create(Self);
  FWatch.Interval := 200;
  FWatch.Enabled := False;
  FWatch.OnTimer := @WatchTick;
  OnShow := @FormShown;
  OnClose := @FormClosed;
end;

procedure THostForm.Say(const Line: string);
begin
  WriteLn(FLog, Line);
  Flush(FLog);
end;

procedure THostForm.Check(Ok: Boolean; const What: string);
begin
  if not Ok then
  begin
    Inc(FFailures);
    Say('FAIL ' + What);
  end;
end;

procedure THostForm.CheckFloatingPoint(const When: string);
var
  Raised: Boolean;
begin
  Check(Get8087CW = FControlWord, Format('x87 control word $%.4x %s, not $%.4x', [Get8087CW, When, FControlWord]));
  Check(GetMXCSR = FMxcsr, Format('MXCSR $%.4x %s, not $%.4x', [GetMXCSR, When, FMxcsr]));
  Raised := False;
  try
    Quotient := One / Zero;
  except
    on EZeroDivide do
      Raised := True;
  end;
  Check(Raised, '1.0/0.0 did not raise EZeroDivide ' + When);
end;

procedure THostForm.FormShown(Sender: TObject);
var
  Centre: TPoint;
begin
  Centre := FButton.ClientToScreen(Classes.Point(FButton.Width div 2, FButton.Height div 2));
  Say(Format('button %d %d', [Centre.X, Centre.Y]));
end;

procedure THostForm.WatchTick(Sender: TObject);
begin
  { While our call runs, the host's form must be disabled, as behind a
    modal form of its own. }
  if FInCall and not IsWindowEnabled(Handle) then
    FSeenDisabled := True;
end;

procedure THostForm.ButtonClick(Sender: TObject);
var
  Lib: HMODULE;
  ShowDlg: TShowDlg;
  Answer: LongBool;
  Copied: string;
begin
  Check(not FInCall, Format('the button started a call while call %d was running', [FCalls]));
  if FInCall then
    Exit;
  Inc(FCalls);
  Say(Format('call %d', [FCalls]));
  CheckFloatingPoint('before call ' + IntToStr(FCalls));
  Lib := LoadLibrary('Velmora.dll');
  Check(Lib <> 0, Format('LoadLibrary(Velmora.dll) failed, error %d', [GetLastError]));
  if Lib = 0 then
    Exit;
  ShowDlg := TShowDlg(GetProcAddress(Lib, 'ShowDlg'));
  Check(Assigned(ShowDlg), 'no ShowDlg in Velmora.dll');
  if Assigned(ShowDlg) then
  begin
    FInCall := True;
    FSeenDisabled := False;
    FWatch.Enabled := True;
    try
      Answer := ShowDlg();
    finally
      FWatch.Enabled := False;
      FInCall := False;
    end;
    Say(Format('returned %d %d', [FCalls, LongInt(Answer)]));
    Check(FSeenDisabled, Format('the host form was not seen disabled during call %d', [FCalls]));
    Check(IsWindowEnabled(Handle), Format('the host form is still disabled after call %d', [FCalls]));
    CheckFloatingPoint('after call ' + IntToStr(FCalls));
  end;
  Check(FreeLibrary(Lib), 'FreeLibrary failed');
  CheckFloatingPoint('after FreeLibrary ' + IntToStr(FCalls));
  Copied := Clipboard.AsText;
  Copied := StringReplace(Copied, #9, '\t', [rfReplaceAll]);
  Copied := StringReplace(Copied, #13#10, '|', [rfReplaceAll]);
  Copied := StringReplace(Copied, #10, '|', [rfReplaceAll]);
  Say(Format('clipboard %d %s', [FCalls, Copied]));
  if FCalls >= FWanted then
    Close;
end;

procedure THostForm.FormClosed(Sender: TObject; var CloseAction: TCloseAction);
begin
  Say(Format('done %d', [FFailures]));
  CloseFile(FLog);
end;

var
  HostForm: THostForm;

begin
  Application.Initialize;
  Application.CreateForm(THostForm, HostForm);
  Application.Run;
  ExitCode := HostForm.Failures;
end.
